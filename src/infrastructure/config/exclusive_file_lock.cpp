#include "infrastructure/config/exclusive_file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace velmora::velm::infrastructure::config {

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lockFile)
    : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (!fd_.valid()) {
        throw std::system_error(errno, std::generic_category(), "open lock file");
    }
    while (::flock(fd_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "lock");
        }
    }
}

std::filesystem::path lockFileFor(const std::filesystem::path& document) {
    std::filesystem::path lockFile = document;
    lockFile += ".lock";
    return lockFile;
}

}  // namespace velmora::velm::infrastructure::config
