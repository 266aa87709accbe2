#include "infrastructure/config/durable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "infrastructure/config/unique_fd.hpp"
#include "infrastructure/config/whole_file_posix.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

// A fresh file made with O_EXCL, never a reused one: a stale or planted temporary file (or a
// symbolic link in its place) cannot pass on its owner, mode or target.
UniqueFd createTemporaryFile(const std::filesystem::path& temporary, bool ownerOnly) {
    ::unlink(temporary.c_str());
    const mode_t mode = ownerOnly ? 0600 : 0666;
    UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    // The umask can only narrow 0600; setting it again before the first byte makes the mode
    // independent of the umask without ever widening it.
    if (fd.valid() && ownerOnly && ::fchmod(fd.get(), 0600) != 0) {
        return UniqueFd();
    }
    return fd;
}

bool writeAll(int fd, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

bool fsyncRetrying(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The rename is durable only once the directory entry has reached the disk. File systems that
// cannot sync a directory say EINVAL; that is no failure of ours.
bool syncDirectory(const std::filesystem::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return false;
    }
    return fsyncRetrying(fd.get()) || errno == EINVAL || errno == ENOTSUP;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file) {
    // O_NONBLOCK keeps a FIFO planted at the path from hanging the command; regular files
    // ignore it.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return readToEnd(fd.get());
}

ReplaceOutcome replaceFileDurably(const std::filesystem::path& file,
                                  const std::filesystem::path& temporary, std::string_view text,
                                  bool ownerOnly) {
    UniqueFd fd = createTemporaryFile(temporary, ownerOnly);
    if (!fd.valid()) {
        return {ReplaceStep::create, {}};
    }
    if (!writeAll(fd.get(), text) || !fsyncRetrying(fd.get()) || !fd.close()) {
        return {ReplaceStep::complete, {}};
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        return {ReplaceStep::rename, error};
    }
    const std::filesystem::path parent = file.parent_path();
    if (!syncDirectory(parent.empty() ? std::filesystem::path(".") : parent)) {
        return {ReplaceStep::complete, {}};
    }
    return {};
}

}  // namespace velmora::velm::infrastructure::config
