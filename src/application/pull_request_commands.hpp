#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// pr list, show, merge and close; all need a workspace.
int prList(const CommandContext& context);
int prShow(const CommandContext& context);
int prMerge(const CommandContext& context);
int prClose(const CommandContext& context);

}  // namespace velmora::velm::application
