#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// pr list, show, merge and close. Pull requests are named by the service's identifier as typed;
/// only the project of `pr list` is resolved against a list.
int runPullRequestCommand(CliApplication& application, const cli::ParsedCommand& command,
                          const CommandStreams& streams);

}  // namespace velmora::velm::application
