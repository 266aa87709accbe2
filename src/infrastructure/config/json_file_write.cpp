#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "infrastructure/config/exclusive_file_lock.hpp"
#include "infrastructure/config/json_file.hpp"
#include "infrastructure/config/unique_fd.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

std::string serialize(const nlohmann::json& document) {
    // Objects keep their keys sorted (std::map), so the dump lists them in ascending byte order.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::strict) + '\n';
}

std::filesystem::path parentDirectory(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

void createParentDirectory(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    if (parent.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) {
        throw std::filesystem::filesystem_error("create_directories", parent, error);
    }
}

[[noreturn]] void throwNotWritable(const std::filesystem::path& file) {
    throw std::runtime_error("cannot write Velm configuration: " + file.string());
}

[[noreturn]] void throwIncomplete(const std::filesystem::path& file) {
    throw std::runtime_error("cannot complete Velm configuration write: " + file.string());
}

ExclusiveFileLock lockDocument(const std::filesystem::path& file) {
    try {
        return ExclusiveFileLock(lockFileFor(file));
    } catch (const std::system_error&) {
        throwNotWritable(file);
    }
}

// A fresh file made with O_EXCL, never a reused one: a stale or planted temporary file (or a
// symbolic link in its place) cannot pass on its owner, mode or target.
UniqueFd createTemporaryFile(const std::filesystem::path& file,
                             const std::filesystem::path& temporary,
                             DocumentSensitivity sensitivity) {
    ::unlink(temporary.c_str());
    const mode_t mode = sensitivity == DocumentSensitivity::secret ? 0600 : 0666;
    UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) {
        throwNotWritable(file);
    }
    // The umask can only narrow 0600; setting it again before the first byte makes the mode
    // independent of the umask without ever widening it.
    if (sensitivity == DocumentSensitivity::secret && ::fchmod(fd.get(), 0600) != 0) {
        throwNotWritable(file);
    }
    return fd;
}

bool writeAll(int fd, const std::string& text) {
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

// Callers hold the document's lock, so no other writer touches the temporary file meanwhile.
void replaceFile(const std::filesystem::path& file, const std::string& text,
                 DocumentSensitivity sensitivity) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    UniqueFd fd = createTemporaryFile(file, temporary, sensitivity);
    if (!writeAll(fd.get(), text) || !fsyncRetrying(fd.get()) || !fd.close()) {
        throwIncomplete(file);
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        throw std::filesystem::filesystem_error("rename", temporary, file, error);
    }
    if (!syncDirectory(parentDirectory(file))) {
        throwIncomplete(file);
    }
}

}  // namespace

void writeJsonFile(const std::filesystem::path& file, const nlohmann::json& document,
                   DocumentSensitivity sensitivity) {
    const std::string text = serialize(document);
    createParentDirectory(file);
    const ExclusiveFileLock lock = lockDocument(file);
    replaceFile(file, text, sensitivity);
}

void updateJsonFile(const std::filesystem::path& file, const nlohmann::json& fallback,
                    const std::function<void(nlohmann::json&)>& change,
                    DocumentSensitivity sensitivity) {
    std::error_code error;
    if (!std::filesystem::is_directory(parentDirectory(file), error)) {
        // Nothing exists yet: a change that fails on the fallback document must fail before
        // the directory and the lock file are made.
        nlohmann::json trial = fallback;
        change(trial);
        serialize(trial);
    }
    createParentDirectory(file);
    const ExclusiveFileLock lock = lockDocument(file);
    nlohmann::json document = readJsonFile(file, fallback, sensitivity);
    change(document);
    replaceFile(file, serialize(document), sensitivity);
}

}  // namespace velmora::velm::infrastructure::config
