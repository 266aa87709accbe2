#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// project list, show, create, update and delete; repository show, enable and tree; action list
/// and show. All of them work inside the active workspace.
int runProjectCommand(CliApplication& application, const cli::ParsedCommand& command,
                      const CommandStreams& streams);

}  // namespace velmora::velm::application
