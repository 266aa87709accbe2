#include <windows.h>
// tlhelp32.h needs the types windows.h declares.
#include <tlhelp32.h>

#include <stdexcept>

#include "process_probes.hpp"

namespace zephrin::test {

std::optional<int> countOpenDescriptors() {
    DWORD handles = 0;
    // A running process always holds handles, so none means they are not counted.
    if (!::GetProcessHandleCount(::GetCurrentProcess(), &handles) || handles == 0) {
        return std::nullopt;
    }
    return static_cast<int>(handles);
}

int countThreads() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("CreateToolhelp32Snapshot failed");
    }
    const DWORD self = ::GetCurrentProcessId();
    int count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == self ? 1 : 0;
    }
    ::CloseHandle(snapshot);
    return count;
}

double processCpuSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        throw std::runtime_error("GetProcessTimes failed");
    }
    const auto seconds = [](const FILETIME& t) {
        const ULONGLONG ticks = (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime;
        return static_cast<double>(ticks) / 1e7;  // 100-nanosecond ticks
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace zephrin::test
