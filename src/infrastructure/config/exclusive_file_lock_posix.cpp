#include "infrastructure/config/exclusive_file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace velmora::velm::infrastructure::config {

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lockFile)
    : file_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (file_ < 0) {
        throw std::system_error(errno, std::generic_category(), "open lock file");
    }
    while (::flock(static_cast<int>(file_), LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(static_cast<int>(file_));
            throw std::system_error(error, std::generic_category(), "lock");
        }
    }
}

ExclusiveFileLock::~ExclusiveFileLock() {
    ::close(static_cast<int>(file_));
}

}  // namespace velmora::velm::infrastructure::config
