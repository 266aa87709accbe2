#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// auth login, auth signup, auth logout and auth whoami.
int runAuthCommand(CliApplication& application, const cli::ParsedCommand& command,
                   const CommandStreams& streams);

}  // namespace velmora::velm::application
