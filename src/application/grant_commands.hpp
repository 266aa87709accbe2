#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// grant commands: signed in, inside the organization of --organization, resolved first.
int grantList(const CommandContext& context);
int grantCreate(const CommandContext& context);
int grantUpdate(const CommandContext& context);
int grantRevoke(const CommandContext& context);
int grantEffective(const CommandContext& context);
int grantPrincipals(const CommandContext& context);

}  // namespace velmora::velm::application
