#pragma once

#include <string>
#include <string_view>

namespace velmora::velm::cli {

/// The completion script for "bash", "zsh", "fish" or "powershell" (exact, case-sensitive
/// names); any other name is an std::invalid_argument. Each script hands the words typed so far
/// to `velm __complete` and shows its answer. The same text is the file installed in the
/// shell's completion directory (zsh's works both autoloaded and sourced).
std::string completionScript(std::string_view shell);

}  // namespace velmora::velm::cli
