#pragma once

#include <filesystem>
#include <string>

namespace velmora::velm::infrastructure::config {

/// The path as UTF-8 text, for messages. Windows holds paths as UTF-16, and path::string()
/// there converts to the ANSI code page, which cannot spell every name.
std::string pathText(const std::filesystem::path& path);

}  // namespace velmora::velm::infrastructure::config
