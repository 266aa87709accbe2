#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// team list, show, create and rename, and team member list, add and remove.
int runTeamCommand(CliApplication& application, const cli::ParsedCommand& command,
                   const CommandStreams& streams);

}  // namespace velmora::velm::application
