#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// team and team member commands: signed in, above any workspace, inside --organization.
int teamList(const CommandContext& context);
int teamShow(const CommandContext& context);
int teamCreate(const CommandContext& context);
int teamRename(const CommandContext& context);
int teamMemberList(const CommandContext& context);
int teamMemberAdd(const CommandContext& context);
int teamMemberRemove(const CommandContext& context);

}  // namespace velmora::velm::application
