#include "cli/password_reader_windows.hpp"

#include <windows.h>

#include <atomic>
#include <iostream>
#include <streambuf>

namespace velmora::velm::platform {
namespace {

// Ctrl-C while echo is off would leave the console without echo for the next program. The
// handler runs on a thread of its own, puts the saved mode back and returns FALSE so that the
// default handler still ends the process.
std::atomic<HANDLE> gHiddenConsole{nullptr};
std::atomic<DWORD> gSavedMode{0};

BOOL WINAPI restoreConsoleMode(DWORD /*event*/) {
    if (const HANDLE console = gHiddenConsole.load()) {
        ::SetConsoleMode(console, gSavedMode.load());
    }
    return FALSE;
}

/// Turns echo and line editing off for its lifetime. Ctrl-C stays a signal (processed input),
/// so it never arrives as a key.
class HiddenConsoleMode {
  public:
    HiddenConsoleMode(HANDLE console, DWORD mode) : console_(console), saved_(mode) {
        gSavedMode = mode;
        gHiddenConsole = console;
        ::SetConsoleCtrlHandler(restoreConsoleMode, TRUE);
        const DWORD hidden = (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT)) |
                             ENABLE_PROCESSED_INPUT;
        ::SetConsoleMode(console, hidden);
    }
    ~HiddenConsoleMode() {
        ::SetConsoleMode(console_, saved_);
        gHiddenConsole = nullptr;
        ::SetConsoleCtrlHandler(restoreConsoleMode, FALSE);
    }
    HiddenConsoleMode(const HiddenConsoleMode&) = delete;
    HiddenConsoleMode& operator=(const HiddenConsoleMode&) = delete;

  private:
    HANDLE console_;
    DWORD saved_;
};

/// Console keys one at a time, as UTF-16 units. Keys beyond ASCII become NUL, which the
/// collector ignores like every other key outside printable ASCII.
class ConsoleKeyBuffer : public std::streambuf {
  public:
    explicit ConsoleKeyBuffer(HANDLE console) : console_(console) {}

  protected:
    int_type underflow() override {
        wchar_t unit = 0;
        DWORD read = 0;
        if (!::ReadConsoleW(console_, &unit, 1, &read, nullptr) || read == 0) {
            return traits_type::eof();
        }
        key_ = unit < 0x80 ? static_cast<char>(unit) : '\0';
        setg(&key_, &key_, &key_ + 1);
        return traits_type::to_int_type(key_);
    }

  private:
    HANDLE console_;
    char key_ = 0;
};

}  // namespace

std::string readPassword(std::string_view prompt, std::istream& in, std::ostream& err,
                         void* input) {
    const HANDLE console = static_cast<HANDLE>(input);
    DWORD mode = 0;
    if (console != nullptr && console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode)) {
        std::string text;
        {
            // Echo goes off before the prompt appears: a user who types as soon as they see it
            // must not have the first keys echoed.
            const HiddenConsoleMode hidden(console, mode);
            err << prompt << std::flush;
            ConsoleKeyBuffer keys(console);
            std::istream keyStream(&keys);
            text = collectHiddenKeys(keyStream);
        }
        err << '\n' << std::flush;
        return text;
    }
    err << prompt << std::flush;
    return readPasswordLine(in);
}

std::string readConsolePassword(std::string_view prompt) {
    return readPassword(prompt, std::cin, std::cerr, ::GetStdHandle(STD_INPUT_HANDLE));
}

}  // namespace velmora::velm::platform
