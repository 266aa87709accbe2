#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// run list, show, logs, reports and cancel: runs of the active workspace.
int runExecutionCommand(CliApplication& application, const cli::ParsedCommand& command,
                        const CommandStreams& streams);

}  // namespace velmora::velm::application
