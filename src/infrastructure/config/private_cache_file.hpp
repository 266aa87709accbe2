#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::velm::infrastructure::config {

/// The per-user cache directory of velm: $XDG_CACHE_HOME/velm, else ~/.cache/velm; on Windows
/// %LOCALAPPDATA%\Velm\cache. Nothing when the environment names no base. Creates nothing.
std::optional<std::filesystem::path> cacheDirectory();

/// Makes `directory` (owner-only) and its parents unless it exists. False when it cannot be
/// used privately: it is a symbolic link, no directory, or another user's.
bool preparePrivateDirectory(const std::filesystem::path& directory);

/// The content of `file` when it is a regular file of this user that only this user can read
/// and no larger than `limit` bytes; never follows a symbolic link. Nothing otherwise.
std::optional<std::string> readPrivateFile(const std::filesystem::path& file, std::size_t limit);

/// Writes `text` to a fresh owner-only file beside `file`, named so that no concurrent writer
/// shares it, and renames it onto `file` (replacing a link there, never following it). False,
/// with nothing left behind, on any failure.
bool replacePrivateFile(const std::filesystem::path& file, std::string_view text);

}  // namespace velmora::velm::infrastructure::config
