#pragma once

#include <filesystem>

namespace velmora::velm::infrastructure::config {

/// The per-user directory "Velm" that holds profiles.json and credentials.json. On Windows it
/// lies in the roaming application data (%APPDATA%, else %USERPROFILE%\AppData\Roaming), elsewhere
/// in $XDG_CONFIG_HOME, else $HOME/.config. Creates nothing; throws std::runtime_error when
/// neither variable is usable.
std::filesystem::path configurationDirectory();

}  // namespace velmora::velm::infrastructure::config
