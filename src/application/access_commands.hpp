#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// access catalog, capabilities and decision: signed in; capabilities without --resource asks about
// the active workspace.
int accessCatalog(const CommandContext& context);
int accessCapabilities(const CommandContext& context);
/// Exits with 4 when the permission is denied.
int accessDecision(const CommandContext& context);

}  // namespace velmora::velm::application
