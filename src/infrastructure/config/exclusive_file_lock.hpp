#pragma once

#include <filesystem>

#include "infrastructure/config/unique_fd.hpp"

namespace velmora::velm::infrastructure::config {

/// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime. flock
/// belongs to the open file description, so separate objects exclude each other also between
/// threads of one process. The lock file is created owner-only and never removed: removing it
/// would let two writers lock different files.
class ExclusiveFileLock {
  public:
    /// Blocks until the lock is held. Throws std::system_error when the lock file cannot be
    /// opened or locked.
    explicit ExclusiveFileLock(const std::filesystem::path& lockFile);

  private:
    UniqueFd fd_;
};

/// The lock file that guards `document`: its name with ".lock" appended, in the same directory.
std::filesystem::path lockFileFor(const std::filesystem::path& document);

}  // namespace velmora::velm::infrastructure::config
