#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "infrastructure/config/private_cache_file.hpp"
#include "infrastructure/config/unique_fd.hpp"
#include "infrastructure/config/whole_file_posix.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

bool ownedByMe(const struct stat& status) {
    return status.st_uid == ::geteuid();
}

}  // namespace

std::optional<std::filesystem::path> cacheDirectory() {
    if (const char* base = nonEmptyVariable("XDG_CACHE_HOME")) {
        return std::filesystem::path(base) / "velm";
    }
    if (const char* home = nonEmptyVariable("HOME")) {
        return std::filesystem::path(home) / ".cache" / "velm";
    }
    return std::nullopt;
}

bool preparePrivateDirectory(const std::filesystem::path& directory) {
    struct stat status {};
    if (::lstat(directory.c_str(), &status) != 0) {
        std::error_code ignored;
        std::filesystem::create_directories(directory.parent_path(), ignored);
        if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (::lstat(directory.c_str(), &status) != 0) {
            return false;
        }
    }
    if (!S_ISDIR(status.st_mode) || !ownedByMe(status)) {
        return false;
    }
    return (status.st_mode & 077) == 0 || ::chmod(directory.c_str(), 0700) == 0;
}

std::optional<std::string> readPrivateFile(const std::filesystem::path& file, std::size_t limit) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        !ownedByMe(status) || (status.st_mode & 077) != 0 ||
        static_cast<std::size_t>(status.st_size) > limit) {
        return std::nullopt;
    }
    return readToEnd(fd.get(), limit);
}

bool replacePrivateFile(const std::filesystem::path& file, std::string_view text) {
    static std::atomic<unsigned> sequence{0};
    std::random_device entropy;
    std::filesystem::path temporary = file;
    temporary += "." + std::to_string(::getpid()) + "-" + std::to_string(entropy()) + "-" +
                 std::to_string(sequence++) + ".tmp";
    UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return false;
    }
    std::size_t written = 0;
    bool complete = ::fchmod(fd.get(), 0600) == 0;
    while (complete && written < text.size()) {
        const ssize_t count = ::write(fd.get(), text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        complete = count > 0;
        written += complete ? static_cast<std::size_t>(count) : 0;
    }
    // A cache need not survive a crash, so there is no fsync: a torn file reads as damaged and
    // is fetched again.
    complete = fd.close() && complete && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!complete) {
        ::unlink(temporary.c_str());
    }
    return complete;
}

}  // namespace velmora::velm::infrastructure::config
