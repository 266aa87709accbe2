#pragma once

#include <array>

#include "application/command_context.hpp"
#include "application/command_id.hpp"

namespace velmora::velm::application {

/// Runs one command once its session is open; returns the exit status.
using CommandHandler = int (*)(const CommandContext& context);

/// Checks option values that need no session, so that a typo is reported before any service
/// call (the session itself may call the service to resolve --workspace).
using OptionCheck = void (*)(const application::ParsedCommand& command);

/// What the dispatcher needs to run one command.
struct HandlerEntry {
    application::CommandId id;
    CommandHandler run;
    SessionNeed session;
    OptionCheck checkOptions = nullptr;
};

/// One entry per command, at the index of its id.
extern const std::array<HandlerEntry, application::commandCount> commandHandlers;

/// The entry of a command id; an id outside the catalogue is an internal error.
const HandlerEntry& handlerOf(application::CommandId id);

}  // namespace velmora::velm::application
