#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command_catalogue.hpp"

namespace velmora::velm::cli {

/// The one-line synopsis of a command, without a trailing newline.
std::string usageLine(const CommandSpec& entry);

/// Help for a command, a group of commands or (with an empty topic) the whole program. The topic
/// must be one the parser accepted.
std::string helpText(std::span<const std::string_view> topic);
std::string helpText(std::span<const std::string> topic);

/// The help text of the empty topic.
std::string generalUsage();

}  // namespace velmora::velm::cli
