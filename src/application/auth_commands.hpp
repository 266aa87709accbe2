#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

// auth login, signup and logout work signed in or not; whoami needs a token.
int authLogin(const CommandContext& context);
int authSignup(const CommandContext& context);
int authLogout(const CommandContext& context);
int authWhoami(const CommandContext& context);
/// The profile, its server, where its token comes from and whether the service takes it (one
/// current-user request). Exit status 0 when it does, 3 when it refuses it or there is none.
int authStatus(const CommandContext& context);

}  // namespace velmora::velm::application
