#include "cli/error_console.hpp"

#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

#include <sys/ioctl.h>
#include <unistd.h>

namespace velmora::velm::platform {
namespace {

// The signal handler only writes one byte to a pipe, which is async-signal-safe; the watcher
// thread reads it and runs the handler outside the signal's context.
int gWake[2] = {-1, -1};
struct sigaction gPrevious {};
std::thread gWatcher;

constexpr char kInterrupted = 'i';
constexpr char kStop = 's';

extern "C" void noteInterrupt(int) {
    const int savedErrno = errno;
    const char byte = kInterrupted;
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

LineRedraw prepareErrorConsole() {
    return ::isatty(STDERR_FILENO) == 1 ? LineRedraw::Escapes : LineRedraw::None;
}

void restoreErrorConsole() {}

std::size_t errorConsoleColumns() {
    struct winsize size {};
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void watchInterrupts(std::function<void()> handler) {
    stopInterruptWatch();
    if (::pipe(gWake) != 0) {
        gWake[0] = gWake[1] = -1;
        return;
    }
    gWatcher = std::thread([handler = std::move(handler), wake = gWake[0]] {
        for (;;) {
            char byte = 0;
            const ssize_t got = ::read(wake, &byte, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got != 1 || byte == kStop) {
                return;
            }
            handler();
        }
    });
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &gPrevious);
}

void stopInterruptWatch() {
    if (!gWatcher.joinable()) {
        return;
    }
    ::sigaction(SIGINT, &gPrevious, nullptr);
    const char byte = kStop;
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
    gWatcher.join();
    ::close(gWake[0]);
    ::close(gWake[1]);
    gWake[0] = gWake[1] = -1;
}

}  // namespace velmora::velm::platform
