#pragma once

#include <filesystem>

namespace velmora::velm::infrastructure::config {

/// $XDG_CONFIG_HOME/Velm when that is set and not empty, else $HOME/.config/Velm. Creates
/// nothing; throws std::runtime_error when neither variable is usable.
std::filesystem::path configurationDirectory();

}  // namespace velmora::velm::infrastructure::config
