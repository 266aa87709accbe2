#pragma once

#include "application/command_context.hpp"
#include "application/parsed_command.hpp"

namespace velmora::velm::application {

/// `velm api`'s options, checked before a session is opened.
void checkApiOptions(const ParsedCommand& command);

/// `velm api <path>`: one request to the profile's server with its token. Prints the answer's
/// body as received (the status line and headers first with --include; through --jq when the
/// answer is a success), then fails as any command does when the answer is a failure.
int apiCall(const CommandContext& context);

}  // namespace velmora::velm::application
