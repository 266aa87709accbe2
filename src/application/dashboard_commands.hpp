#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// dashboard show, recent and pipelines; all need a workspace.
int dashboardShow(const CommandContext& context);
int dashboardRecent(const CommandContext& context);
int dashboardPipelines(const CommandContext& context);

}  // namespace velmora::velm::application
