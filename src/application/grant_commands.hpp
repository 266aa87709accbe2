#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// grant list, create, update, revoke, effective and principals within one organization;
/// definitions come from the file named by --file ("-" for standard input).
int runGrantCommand(CliApplication& application, const cli::ParsedCommand& command,
                    const CommandStreams& streams);

}  // namespace velmora::velm::application
