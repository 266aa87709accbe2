#pragma once

#include <span>
#include <string_view>

#include "application/parsed_command.hpp"

namespace velmora::velm::cli {

// The command vocabulary the front end produces for the application.
using application::CommandId;
using application::OutputFormat;
using application::ParsedCommand;

/// Parses the program's arguments (without the program name) against the command catalogue.
/// Every usage error is an std::invalid_argument carrying the message shown to the user; errors
/// are found in a fixed order, so the same command line always reports the same one.
ParsedCommand parseCommandLine(std::span<const std::string_view> arguments);

}  // namespace velmora::velm::cli
