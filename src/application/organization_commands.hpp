#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// organization list, show, create and rename.
int runOrganizationCommand(CliApplication& application, const cli::ParsedCommand& command,
                           const CommandStreams& streams);

}  // namespace velmora::velm::application
