#pragma once

#include <string>
#include <string_view>

namespace velmora::velm::cli {

/// The completion script for "bash", "zsh" or "fish" (exact, case-sensitive names); any other
/// name is an std::invalid_argument. Every shell is offered the same flat list of command words
/// and option names at every position.
std::string completionScript(std::string_view shell);

/// The completion file installed in the shell's completion directory, loaded by the shell the
/// first time `velm` is completed. Same words and names as `completionScript`.
std::string completionFile(std::string_view shell);

}  // namespace velmora::velm::cli
