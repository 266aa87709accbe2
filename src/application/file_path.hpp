#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::velm::application {

/// The file named by a command-line option. Arguments are UTF-8 on every platform; Windows keeps
/// paths as UTF-16, and a narrow path there would be read in the ANSI code page instead.
inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace velmora::velm::application
