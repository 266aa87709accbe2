#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_lookup.hpp"

namespace velmora::velm::cli {

/// One global option as help and the manual page describe it.
struct GlobalOptionHelp {
    std::string_view synopsis;
    std::string_view description;
    bool takesValue = false;
};

/// The options every command accepts (and --help), in the order help lists them.
inline constexpr std::array<GlobalOptionHelp, 8> globalOptionHelp{{
    {"--profile <name>", "Select a local profile", true},
    {"--workspace <id|slug>", "Override the active workspace", true},
    {"--output table|json", "Select human or machine output", true},
    {"--timeout <seconds>", "Set a request timeout between 1 and 300", true},
    {"--jq <expression>", "Filter the JSON output through a jq expression", true},
    {"--quiet", "Print identifiers only where supported"},
    {"--no-color", "Disable terminal colors"},
    {"--help, -h", "Show contextual help"},
}};

/// The one-line synopsis of a command, without a trailing newline.
std::string usageLine(const CommandSpec& entry);

/// Help for a command, a group of commands or (with an empty topic) the whole program. The topic
/// must be one the parser accepted.
std::string helpText(std::span<const std::string_view> topic);
std::string helpText(std::span<const std::string> topic);

/// The help text of the empty topic.
std::string generalUsage();

}  // namespace velmora::velm::cli
