#include "cli/password_reader_posix.hpp"

#include <csignal>
#include <iostream>
#include <stdexcept>

#include <termios.h>
#include <unistd.h>

namespace velmora::velm::platform {
namespace {

// A terminating signal while echo is off would leave the user's shell without echo. The handler
// restores the saved terminal mode and then lets the signal end the process as it would have.
// Only async-signal-safe calls are made from it.
volatile sig_atomic_t gEchoFd = -1;
struct termios gSavedMode;
constexpr int kGuardedSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

extern "C" void restoreEchoAndReraise(int signalNumber) {
    if (gEchoFd >= 0) {
        tcsetattr(gEchoFd, TCSANOW, &gSavedMode);
    }
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

/// Turns echo and line editing off for its lifetime, with the signal handlers above installed.
class HiddenInputMode {
  public:
    explicit HiddenInputMode(int fd) {
        if (tcgetattr(fd, &gSavedMode) != 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = restoreEchoAndReraise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i) {
            sigaction(kGuardedSignals[i], &action, &previous_[i]);
        }
        gEchoFd = fd;
        struct termios hidden = gSavedMode;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        hidden.c_cc[VMIN] = 1;
        hidden.c_cc[VTIME] = 0;
        active_ = tcsetattr(fd, TCSANOW, &hidden) == 0;
        if (!active_) {
            restoreHandlers();
        }
    }

    ~HiddenInputMode() {
        if (active_) {
            tcsetattr(gEchoFd, TCSANOW, &gSavedMode);
            restoreHandlers();
        }
    }

    HiddenInputMode(const HiddenInputMode&) = delete;
    HiddenInputMode& operator=(const HiddenInputMode&) = delete;

  private:
    void restoreHandlers() {
        gEchoFd = -1;
        for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i) {
            sigaction(kGuardedSignals[i], &previous_[i], nullptr);
        }
    }

    bool active_ = false;
    struct sigaction previous_[std::size(kGuardedSignals)]{};
};

}  // namespace

std::string readPassword(std::string_view prompt, std::istream& in, std::ostream& err,
                         int inputFd) {
    err << prompt << std::flush;
    if (isatty(inputFd) == 1) {
        std::string text;
        {
            HiddenInputMode hidden(inputFd);
            text = collectHiddenKeys(in);
        }
        err << '\n' << std::flush;
        return text;
    }
    return readPasswordLine(in);
}

std::string readConsolePassword(std::string_view prompt) {
    return readPassword(prompt, std::cin, std::cerr, STDIN_FILENO);
}

}  // namespace velmora::velm::platform
