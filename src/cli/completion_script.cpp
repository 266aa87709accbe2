#include "cli/completion_script.hpp"

#include <stdexcept>

namespace velmora::velm::cli {
namespace scripts {
// Generated from src/cli/completion/ while building.
extern const std::string_view bash;
extern const std::string_view zsh;
extern const std::string_view fish;
extern const std::string_view ps1;
}  // namespace scripts

std::string completionScript(std::string_view shell) {
    if (shell == "bash") {
        return std::string(scripts::bash);
    }
    if (shell == "zsh") {
        return std::string(scripts::zsh);
    }
    if (shell == "fish") {
        return std::string(scripts::fish);
    }
    if (shell == "powershell") {
        return std::string(scripts::ps1);
    }
    throw std::invalid_argument("completion shell must be bash, zsh, fish, or powershell");
}

}  // namespace velmora::velm::cli
