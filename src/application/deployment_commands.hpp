#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// agent and target commands; all need a workspace.
int agentList(const CommandContext& context);
int agentEnrollmentToken(const CommandContext& context);
int agentDelete(const CommandContext& context);
int targetList(const CommandContext& context);
int targetShow(const CommandContext& context);
int targetCreate(const CommandContext& context);
int targetUpdate(const CommandContext& context);
int targetDisable(const CommandContext& context);
int targetEnable(const CommandContext& context);

}  // namespace velmora::velm::application
