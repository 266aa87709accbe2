#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// organization commands: signed in, above any workspace.
int organizationList(const CommandContext& context);
int organizationShow(const CommandContext& context);
int organizationCreate(const CommandContext& context);
int organizationRename(const CommandContext& context);

}  // namespace velmora::velm::application
