#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// registry show, enable, update, cleanup, repositories and disable, and registry token list,
/// create and revoke, each for one project of the active workspace.
int runRegistryCommand(CliApplication& application, const cli::ParsedCommand& command,
                       const CommandStreams& streams);

}  // namespace velmora::velm::application
