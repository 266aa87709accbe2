#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// variable-group and secret-group commands; all need a workspace.
int variableGroupList(const CommandContext& context);
int variableGroupShow(const CommandContext& context);
int variableGroupCreate(const CommandContext& context);
int variableGroupSet(const CommandContext& context);
int variableGroupUnset(const CommandContext& context);
int variableGroupDelete(const CommandContext& context);
int secretGroupList(const CommandContext& context);
int secretGroupShow(const CommandContext& context);
int secretGroupCreate(const CommandContext& context);
int secretGroupSet(const CommandContext& context);
int secretGroupUnset(const CommandContext& context);
int secretGroupDelete(const CommandContext& context);

}  // namespace velmora::velm::application
