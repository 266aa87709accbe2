#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// project, repository and action commands; all need a workspace.
int projectList(const CommandContext& context);
int projectShow(const CommandContext& context);
int projectCreate(const CommandContext& context);
int projectUpdate(const CommandContext& context);
int projectDelete(const CommandContext& context);
int repositoryShow(const CommandContext& context);
int repositoryEnable(const CommandContext& context);
int repositoryTree(const CommandContext& context);
int actionList(const CommandContext& context);
int actionShow(const CommandContext& context);

}  // namespace velmora::velm::application
