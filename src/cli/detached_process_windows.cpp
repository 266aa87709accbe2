#include <windows.h>

#include "cli/detached_process.hpp"
#include "cli/wide_text.hpp"

namespace velmora::velm::platform {
namespace {

// The quoting CommandLineToArgvW undoes: backslashes double only before a quote.
std::wstring quotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

void startDetachedProcess(const std::vector<std::string>& arguments) {
    std::wstring program(MAX_PATH, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0 || length >= program.size()) {
        return;
    }
    program.resize(length);
    std::wstring commandLine = quotedArgument(program);
    for (const std::string& argument : arguments) {
        const auto wide = wideFromUtf8(argument);
        if (!wide) {
            return;
        }
        commandLine += L" " + quotedArgument(*wide);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                         DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                         &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

}  // namespace velmora::velm::platform
