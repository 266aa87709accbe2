// Runs velm.exe for the end-to-end tests under wine. Wine gives the first Windows process of a
// command the APPDATA, USERPROFILE and LOCALAPPDATA of its prefix, whatever the caller set; the
// tests give every run a configuration and cache directory of its own, so this launcher takes
// the three back from VELM_E2E_APPDATA, VELM_E2E_USERPROFILE and VELM_E2E_LOCALAPPDATA, then runs
// its own command line after its name (the program and its arguments, unchanged) and ends with the
// program's exit status.
#include <windows.h>

#include <cwchar>
#include <string>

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

}  // namespace

int main() {
    restore(L"VELM_E2E_APPDATA", L"APPDATA");
    restore(L"VELM_E2E_USERPROFILE", L"USERPROFILE");
    restore(L"VELM_E2E_LOCALAPPDATA", L"LOCALAPPDATA");
    std::wstring command = afterProgramName(::GetCommandLineW());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (command.empty() || !::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                             nullptr, nullptr, &startup, &process)) {
        return 127;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
