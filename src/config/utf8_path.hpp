#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::velm::config {

// Text is UTF-8 on every platform: arguments, configuration and messages. Windows holds paths as
// UTF-16, and the narrow conversions of std::filesystem::path there use the ANSI code page, which
// cannot spell every name; these two convert through UTF-8 explicitly.

/// The file a UTF-8 name (an option's value, a stored setting) refers to.
inline std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

/// The path as UTF-8 text, for messages.
inline std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace velmora::velm::config
