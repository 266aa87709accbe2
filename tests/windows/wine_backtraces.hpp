#pragma once

// The backtraces of one process's threads under wine, from wine's debugger: `winedbg --command
// "bt all"` walks every process of the prefix; only the sections of `processId` are kept. On
// Windows itself, which has no winedbg, the answer says so. For the test watchdog and the
// end-to-end launcher, so that a stalled program shows where its threads wait.
#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace velmora::velm::testing {

inline std::string wineBacktraces(DWORD processId) {
    // Into a file, not a pipe: winedbg attaches to this process too and holds its threads
    // while it walks them, so nothing here could read a pipe that winedbg had filled.
    wchar_t directory[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    if (::GetTempPathW(MAX_PATH, directory) == 0 ||
        ::GetTempFileNameW(directory, L"bt", 0, path) == 0) {
        return "  (no temporary file for winedbg)\n";
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "  (no temporary file for winedbg)\n";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION debugger{};
    wchar_t command[] = L"winedbg.exe --command \"bt all\"";
    const BOOL started = ::CreateProcessW(nullptr, command, nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &debugger);
    ::CloseHandle(file);
    std::string note;
    if (!started) {
        note = "  (winedbg is not available: not running under wine)\n";
    } else {
        if (::WaitForSingleObject(debugger.hProcess, 60000) == WAIT_TIMEOUT) {
            ::TerminateProcess(debugger.hProcess, 1);
            note = "  (winedbg given up after 60 s)\n";
        }
        ::CloseHandle(debugger.hThread);
        ::CloseHandle(debugger.hProcess);
    }
    std::string output;
    const HANDLE written = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (written != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(written, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            output.append(buffer, read);
        }
        ::CloseHandle(written);
    }
    ::DeleteFileW(path);
    if (!started) {
        return note;
    }

    // Sections start with "Backtracing for thread <tid> in process <pid> (<path>):", in hex.
    std::istringstream lines(output);
    std::string line;
    std::string kept;
    bool keeping = false;
    const std::string marker = " in process ";
    while (std::getline(lines, line)) {
        if (line.rfind("Backtracing for thread ", 0) == 0) {
            const auto at = line.find(marker);
            keeping = at != std::string::npos &&
                      std::strtoul(line.c_str() + at + marker.size(), nullptr, 16) == processId;
        }
        if (keeping) {
            kept += "  " + line + "\n";
        }
    }
    if (kept.empty()) {
        kept = "  (winedbg showed no thread of process " + std::to_string(processId) + ")\n";
    }
    return kept + note;
}

}  // namespace velmora::velm::testing
