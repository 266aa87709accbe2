#pragma once

#include <ostream>
#include <string_view>

#include "application/parsed_command.hpp"

namespace velmora::velm::cli {

// The command vocabulary the front end produces for the application.
using application::CommandId;
using application::OutputFormat;
using application::ParsedCommand;

/// help, version and completion: answered by the front end itself, without configuration,
/// credentials or network.
bool isBuiltinCommand(CommandId id);

/// Writes the answer of a built-in command to `out` and returns its exit status. An unsupported
/// completion shell is an std::invalid_argument, raised before anything is written.
int runBuiltinCommand(const ParsedCommand& command, std::ostream& out, std::string_view version);

}  // namespace velmora::velm::cli
