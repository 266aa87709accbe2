#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// pipeline commands; all need a workspace.
int pipelineList(const CommandContext& context);
int pipelineShow(const CommandContext& context);
int pipelineCreate(const CommandContext& context);
int pipelineConfigure(const CommandContext& context);
int pipelineDelete(const CommandContext& context);
int pipelineAttachSecretGroup(const CommandContext& context);
int pipelineDetachSecretGroup(const CommandContext& context);
int pipelineAttachVariableGroup(const CommandContext& context);
int pipelineDetachVariableGroup(const CommandContext& context);

// The commands that read or write pipeline source files.
int pipelineValidate(const CommandContext& context);
int pipelineUpdate(const CommandContext& context);
int pipelineExport(const CommandContext& context);

/// Starts a run, optionally following it until it ends.
int pipelineRun(const CommandContext& context);

}  // namespace velmora::velm::application
