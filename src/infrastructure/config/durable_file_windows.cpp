#include "infrastructure/config/durable_file.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace velmora::velm::infrastructure::config {
namespace {

/// Closes a file handle on every way out.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return handle_; }

    bool close() noexcept {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

bool writeAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        const DWORD chunk = static_cast<DWORD>(
            std::min<std::size_t>(text.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!::WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// Write-through: the call returns once the rename has reached the disk. Readers take no lock,
// and Windows refuses to replace a file that one of them has open at that moment (access
// denied, even with delete sharing), so a refusal is tried again for a short while; a reader
// holds the file only for one read.
bool renameOnto(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    constexpr int kAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(temporary.c_str(), file.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            attempt == kAttempts) {
            ::SetLastError(error);
            return false;
        }
        ::Sleep(10);
    }
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file) {
    FileHandle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it fails here.
    if (!handle.valid() || ::GetFileType(handle.get()) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle.get(), buffer, sizeof buffer, &count, nullptr)) {
            return std::nullopt;
        }
        if (count == 0) {
            return content;
        }
        content.append(buffer, count);
    }
}

// The per-user application data directory is private to its user already, so the files get
// no access list of their own.
ReplaceOutcome replaceFileDurably(const std::filesystem::path& file,
                                  const std::filesystem::path& temporary, std::string_view text,
                                  bool /*ownerOnly*/) {
    // CREATE_ALWAYS truncates a stale temporary file; no other writer touches it while the
    // caller holds the document's lock.
    FileHandle handle(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        return {ReplaceStep::create, {}};
    }
    if (!writeAll(handle.get(), text) || !::FlushFileBuffers(handle.get()) || !handle.close()) {
        return {ReplaceStep::complete, {}};
    }
    if (!renameOnto(temporary, file)) {
        return {ReplaceStep::rename,
                std::error_code(static_cast<int>(::GetLastError()), std::system_category())};
    }
    return {};
}

}  // namespace velmora::velm::infrastructure::config
