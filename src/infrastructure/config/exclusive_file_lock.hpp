#pragma once

#include <cstdint>
#include <filesystem>

namespace velmora::velm::infrastructure::config {

/// An exclusive lock on a lock file, held for the object's lifetime: flock on POSIX, LockFileEx
/// on Windows. Both belong to the open file, so separate objects exclude each other also between
/// threads of one process. The lock file is created owner-only and never removed: removing it
/// would let two writers lock different files.
class ExclusiveFileLock {
  public:
    /// Blocks until the lock is held. Throws std::system_error when the lock file cannot be
    /// opened or locked.
    explicit ExclusiveFileLock(const std::filesystem::path& lockFile);
    ~ExclusiveFileLock();

    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  private:
    /// The platform's open file: a descriptor, or a HANDLE.
    std::intptr_t file_;
};

/// The lock file that guards `document`: its name with ".lock" appended, in the same directory.
inline std::filesystem::path lockFileFor(const std::filesystem::path& document) {
    std::filesystem::path lockFile = document;
    lockFile += ".lock";
    return lockFile;
}

}  // namespace velmora::velm::infrastructure::config
