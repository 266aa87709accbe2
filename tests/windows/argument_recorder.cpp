// Stands in for a browser in the browser opener's tests: writes the parameter string it was
// started with (its command line after the program name) as UTF-8 to the file named by
// VELM_RECORD_FILE, first to a temporary name so that the file appears complete.
#include <windows.h>

#include <cwchar>
#include <string>

int main() {
    const wchar_t* commandLine = ::GetCommandLineW();
    // The program name comes first, quoted or not; the parameters follow after one space.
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
    wchar_t record[MAX_PATH];
    if (::GetEnvironmentVariableW(L"VELM_RECORD_FILE", record, MAX_PATH) == 0) {
        return 2;
    }
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, rest, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, rest, -1, text.data(), length, nullptr, nullptr);
    const std::wstring temporary = std::wstring(record) + L".tmp";
    const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && ::MoveFileExW(temporary.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
