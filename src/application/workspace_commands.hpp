#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// workspace commands: signed in, above any workspace.
int workspaceList(const CommandContext& context);
int workspaceCreate(const CommandContext& context);
int workspaceUse(const CommandContext& context);
int workspaceCurrent(const CommandContext& context);
int workspaceRename(const CommandContext& context);

}  // namespace velmora::velm::application
