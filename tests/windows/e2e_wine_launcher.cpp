// Runs velm.exe for the end-to-end tests under wine. Wine gives the first Windows process of a
// command the APPDATA, USERPROFILE and LOCALAPPDATA of its prefix, whatever the caller set; the
// tests give every run a configuration and cache directory of its own, so this launcher takes
// the three back from VELM_E2E_APPDATA, VELM_E2E_USERPROFILE and VELM_E2E_LOCALAPPDATA, then runs
// its own command line after its name (the program and its arguments, unchanged) and ends with the
// program's exit status.
//
// A program that does not end within VELM_E2E_TIMEOUT_MS is reported on stderr, with the
// backtraces of its threads, then ended; the launcher then exits with 124. A program that
// cannot be started is reported with the system's error, exit status 127 (but see below).
#include <windows.h>

#include <cwchar>
#include <string>

#include "wine_backtraces.hpp"

namespace {

void restore(const wchar_t* from, const wchar_t* to) {
    wchar_t value[32768];
    const DWORD length = ::GetEnvironmentVariableW(from, value, 32768);
    if (length > 0 && length < 32768) {
        ::SetEnvironmentVariableW(to, value);
    }
}

// The command line after the launcher's own name, quoted or not.
const wchar_t* afterProgramName(const wchar_t* commandLine) {
    const wchar_t* rest = commandLine;
    if (*rest == L'"') {
        rest = std::wcschr(rest + 1, L'"');
        rest = rest != nullptr ? rest + 1 : commandLine + std::wcslen(commandLine);
    } else {
        while (*rest != L'\0' && *rest != L' ' && *rest != L'\t') {
            ++rest;
        }
    }
    while (*rest == L' ' || *rest == L'\t') {
        ++rest;
    }
    return rest;
}

void report(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

DWORD timeoutFromEnvironment() {
    wchar_t value[32] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"VELM_E2E_TIMEOUT_MS", value, 32);
    if (length == 0 || length >= 32) {
        return INFINITE;
    }
    const unsigned long milliseconds = std::wcstoul(value, nullptr, 10);
    return milliseconds > 0 ? static_cast<DWORD>(milliseconds) : INFINITE;
}

}  // namespace

int main() {
    restore(L"VELM_E2E_APPDATA", L"APPDATA");
    restore(L"VELM_E2E_USERPROFILE", L"USERPROFILE");
    restore(L"VELM_E2E_LOCALAPPDATA", L"LOCALAPPDATA");
    std::wstring command = afterProgramName(::GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (command.empty()) {
        report("e2e launcher: no program to run\n");
        return 127;
    }
    // Now and then wine's new process dies before it has run a line of the program (under load,
    // about once in a few thousand starts); CreateProcessW then fails with ERROR_INTERNAL_ERROR.
    // Nothing of the program ran, so starting it again is safe; Windows never fails that way.
    DWORD error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process)) {
            error = 0;
            break;
        }
        error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR) {
            break;
        }
        ::Sleep(100);
    }
    if (error != 0) {
        report("e2e launcher: the program could not be started: error " + std::to_string(error) +
               "\n");
        return 127;
    }
    const DWORD timeout = timeoutFromEnvironment();
    if (::WaitForSingleObject(process.hProcess, timeout) == WAIT_TIMEOUT) {
        report("e2e launcher: the program did not end within " + std::to_string(timeout) +
               " ms; its threads:\n" + velmora::velm::testing::wineBacktraces(process.dwProcessId));
        ::TerminateProcess(process.hProcess, 124);
        ::WaitForSingleObject(process.hProcess, 5000);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return 124;
    }
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
