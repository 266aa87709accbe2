#pragma once

#include <memory>

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// The gateway of a command that works inside the active workspace: the session must have a
/// workspace and an access token, and the workspace identifier travels with every call.
std::unique_ptr<port::VelmoraGateway> openWorkspaceGateway(const CliApplication& application,
                                                           const cli::ParsedCommand& command);

}  // namespace velmora::velm::application
