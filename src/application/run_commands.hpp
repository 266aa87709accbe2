#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// run list, show, logs, wait, reports and cancel; all need a workspace.
int runList(const CommandContext& context);
int runShow(const CommandContext& context);
int runLogs(const CommandContext& context);
/// Waits for a run to end; its exit status tells how it ended.
int runWait(const CommandContext& context);
int runReports(const CommandContext& context);
int runCancel(const CommandContext& context);

}  // namespace velmora::velm::application
