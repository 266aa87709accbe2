#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// profile list, use, show, create and delete: local only, no session and no service call.
int profileList(const CommandContext& context);
int profileUse(const CommandContext& context);
int profileShow(const CommandContext& context);
int profileCreate(const CommandContext& context);
int profileDelete(const CommandContext& context);

}  // namespace velmora::velm::application
