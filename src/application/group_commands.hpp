#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// variable-group and secret-group list, show, create, set, unset and delete in the active
/// workspace. Secret values are read without echo (or from --stdin) and only ever handed to the
/// gateway.
int runGroupCommand(CliApplication& application, const cli::ParsedCommand& command,
                    const CommandStreams& streams);

}  // namespace velmora::velm::application
