#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// dashboard show, recent and pipelines: the active workspace's figures and recent activity.
int runDashboardCommand(CliApplication& application, const cli::ParsedCommand& command,
                        const CommandStreams& streams);

}  // namespace velmora::velm::application
