#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// role commands: signed in, inside the organization of --organization, resolved first.
int roleList(const CommandContext& context);
int roleShow(const CommandContext& context);
int rolePreview(const CommandContext& context);
int roleCreate(const CommandContext& context);
int roleUpdate(const CommandContext& context);
int roleDuplicate(const CommandContext& context);
int roleDelete(const CommandContext& context);

}  // namespace velmora::velm::application
