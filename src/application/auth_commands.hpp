#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// auth login, signup and logout work signed in or not; whoami needs a token.
int authLogin(const CommandContext& context);
int authSignup(const CommandContext& context);
int authLogout(const CommandContext& context);
int authWhoami(const CommandContext& context);

}  // namespace velmora::velm::application
