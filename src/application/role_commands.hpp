#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// role list, show, preview, create, update, duplicate and delete within one organization;
/// definitions come from the file named by --file ("-" for standard input).
int runRoleCommand(CliApplication& application, const cli::ParsedCommand& command,
                   const CommandStreams& streams);

}  // namespace velmora::velm::application
