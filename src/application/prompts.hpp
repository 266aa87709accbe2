#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "application/parsed_command.hpp"

namespace velmora::velm::application {

/// Writes the prompt to `err` and reads one line from `in` without its line feed (a carriage
/// return before it stays). Throws std::runtime_error("cannot read command input") when the
/// input has ended.
std::string promptLine(std::istream& in, std::ostream& err, std::string_view prompt);

/// Asks "<prompt> [y/N] "; only "y", "Y", "yes" and "YES" mean yes.
bool askYesNo(std::istream& in, std::ostream& err, std::string_view prompt);

/// Yes without asking under --yes; refuses JSON mode without --yes; otherwise asks.
bool confirmDestructive(const application::ParsedCommand& command, std::istream& in,
                        std::ostream& err, std::string_view prompt);

/// The option's value when given, else the answer to the prompt.
std::string optionOrPrompt(const application::ParsedCommand& command, std::string_view optionName,
                           std::istream& in, std::ostream& err, std::string_view prompt);

/// The value of an option the parser already required; its absence is an internal error.
std::string_view requiredOption(const application::ParsedCommand& command,
                                std::string_view optionName);

/// Upper-cases the value with "-" turned into "_" and returns it when it is one of `allowed`.
std::string parseEnumOption(std::string_view value, std::span<const std::string_view> allowed,
                            std::string_view optionName);

/// Exactly "true" or "false".
bool parseBoolOption(std::string_view value, std::string_view optionName);

/// Reads the rest of the input, dropping one trailing line feed and then one trailing carriage
/// return; used for secrets piped in with --password-stdin or --stdin.
std::string readRemainingInput(std::istream& in);

}  // namespace velmora::velm::application
