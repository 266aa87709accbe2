#pragma once

#include "application/cli_application.hpp"
#include "cli/parsed_command.hpp"

namespace velmora::velm::application {

/// `status`: one GET of the service's root. Any answer from 200 to 499 means the service is up
/// (exit 0); a 5xx answer, no answer, or no answer before the request timeout means it is not
/// (exit 1, reported without a failure report). Needs no token and no workspace.
int runStatusCommand(CliApplication& application, const cli::ParsedCommand& command,
                     const CommandStreams& streams);

}  // namespace velmora::velm::application
