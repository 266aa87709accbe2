#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// help, version and completion: answered without configuration, credentials or network.
int help(const CommandContext& context);
int version(const CommandContext& context);
/// An unsupported shell is a usage error, raised before anything is written.
int completion(const CommandContext& context);

}  // namespace velmora::velm::application
