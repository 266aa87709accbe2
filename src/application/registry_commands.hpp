#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// registry and registry token commands: each names its project first; all need a workspace.
int registryShow(const CommandContext& context);
int registryEnable(const CommandContext& context);
int registryUpdate(const CommandContext& context);
int registryCleanup(const CommandContext& context);
int registryRepositories(const CommandContext& context);
int registryDisable(const CommandContext& context);
int registryTokenList(const CommandContext& context);
int registryTokenCreate(const CommandContext& context);
int registryTokenRevoke(const CommandContext& context);

// Option values are checked before the session opens, so a typo costs no round trip.
void checkRegistryUpdateOptions(const application::ParsedCommand& command);
void checkRegistryCleanupOptions(const application::ParsedCommand& command);
void checkRegistryTokenCreateOptions(const application::ParsedCommand& command);

}  // namespace velmora::velm::application
