#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// workspace list, create, use, current and rename.
int runWorkspaceCommand(CliApplication& application, const cli::ParsedCommand& command,
                        const CommandStreams& streams);

}  // namespace velmora::velm::application
