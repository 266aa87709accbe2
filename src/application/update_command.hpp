#pragma once

#include "application/cli_application.hpp"
#include "cli/parsed_command.hpp"

namespace velmora::velm::application {

/// `update check`: asks the release server whether a newer client exists and reports the
/// download with its digest. Needs no profile, token or workspace; never downloads the client.
int runUpdateCommand(CliApplication& application, const cli::ParsedCommand& command,
                     const CommandStreams& streams);

}  // namespace velmora::velm::application
