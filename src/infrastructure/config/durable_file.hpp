#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace velmora::velm::infrastructure::config {

/// The whole content of the regular file at `file`; nothing when it cannot be opened or read or
/// is no regular file (a directory, a FIFO). Other readers and writers are not locked out.
std::optional<std::string> readRegularFile(const std::filesystem::path& file);

enum class ReplaceStep {
    done,
    /// The temporary file could not be made.
    create,
    /// Writing or flushing the temporary file, or syncing the directory, failed.
    complete,
    /// The temporary file could not be renamed onto the target; `error` says why.
    rename,
};

struct ReplaceOutcome {
    ReplaceStep failedStep = ReplaceStep::done;
    std::error_code error;
};

/// Writes `text` to a fresh `temporary` beside `file`, forces it to disk and renames it onto
/// `file`, replacing the old content in one step; a failure never damages the old content.
/// `ownerOnly` makes the temporary file readable and writable by its owner only where files
/// have such modes. The caller holds the document's lock.
ReplaceOutcome replaceFileDurably(const std::filesystem::path& file,
                                  const std::filesystem::path& temporary, std::string_view text,
                                  bool ownerOnly);

}  // namespace velmora::velm::infrastructure::config
