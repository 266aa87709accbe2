#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// profile list, use, show, create and delete: local only, no session and no service call.
int runProfileCommand(CliApplication& application, const cli::ParsedCommand& command,
                      const CommandStreams& streams);

}  // namespace velmora::velm::application
