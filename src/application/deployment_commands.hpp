#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// agent list, enrollment-token and delete; target list, show, create, update, disable and
/// enable, in the active workspace.
int runDeploymentCommand(CliApplication& application, const cli::ParsedCommand& command,
                         const CommandStreams& streams);

}  // namespace velmora::velm::application
