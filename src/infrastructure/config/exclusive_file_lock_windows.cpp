#include "infrastructure/config/exclusive_file_lock.hpp"

#include <windows.h>

#include <system_error>

namespace velmora::velm::infrastructure::config {
namespace {

HANDLE handleOf(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

[[noreturn]] void throwLastError(const char* operation) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), operation);
}

}  // namespace

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lockFile)
    // The configuration directory is private to its user already; the lock file carries nothing.
    : file_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {
    if (handleOf(file_) == INVALID_HANDLE_VALUE) {
        throwLastError("open lock file");
    }
    OVERLAPPED wholeFile{};
    if (!::LockFileEx(handleOf(file_), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD,
                      &wholeFile)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handleOf(file_));
        throw std::system_error(static_cast<int>(error), std::system_category(), "lock");
    }
}

ExclusiveFileLock::~ExclusiveFileLock() {
    // Closing the handle releases the lock.
    ::CloseHandle(handleOf(file_));
}

}  // namespace velmora::velm::infrastructure::config
