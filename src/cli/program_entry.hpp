#pragma once

#include <exception>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "application/parsed_command.hpp"

namespace velmora::velm::cli {

// The command vocabulary the front end produces for the application.
using application::CommandId;
using application::OutputFormat;
using application::ParsedCommand;

/// Whether a parse failure is to be reported as JSON: some argument is exactly "--output" and the
/// next one exactly "json". The parser has not decided the output format yet when it fails.
bool prescanJsonReports(std::span<const std::string_view> arguments);

/// Parses the arguments. On a usage error, reports it on `err` (in text form followed by an empty
/// line and the general usage) and returns nothing; the caller exits with `usageExitStatus`.
std::optional<ParsedCommand> parseOrReport(std::span<const std::string_view> arguments,
                                           std::ostream& err);

/// Reports a failure that escaped a parsed command and returns the exit status: usage errors
/// (std::invalid_argument) give 2 and everything else is an internal error with status 1.
/// Service errors carry their own status and are reported by the caller before this.
int reportCommandFailure(const std::exception& failure, const ParsedCommand& command,
                         std::ostream& err);

}  // namespace velmora::velm::cli
