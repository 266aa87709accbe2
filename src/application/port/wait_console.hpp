#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace velmora::velm::application::port {

/// The exit status after Ctrl-C ended a wait, as a shell reports a program that SIGINT ended.
inline constexpr int kInterruptedExitStatus = 130;

/// The console while a command waits for something that takes long: a line at the bottom of
/// the terminal that shows how the wait goes, and what Ctrl-C does meanwhile.
class WaitConsole {
  public:
    /// The line as it reads at a given moment; it is drawn again as time goes by.
    using LineText = std::function<std::string(std::chrono::steady_clock::time_point now)>;

    virtual ~WaitConsole() = default;

    /// Whether the error stream is a terminal that can keep such a line (TERM=dumb is not).
    virtual bool canShowLine() = 0;
    /// Shows the line, in place of any earlier one, and draws it again at least once a second.
    virtual void showLine(LineText text) = 0;
    /// Erases the line; nothing of it stays on the screen.
    virtual void clearLine() = 0;
    /// Runs `write`, which writes whole lines to the output or error stream, with the line erased
    /// and draws it again after, so that what `write` wrote scrolls up as it stands.
    virtual void writeAbove(const std::function<void()>& write) = 0;
    /// Until `restoreInterrupt`, Ctrl-C erases the line, writes `notice` and a line feed to the
    /// error stream and ends the program with kInterruptedExitStatus.
    virtual void interruptWith(std::string notice) = 0;
    virtual void restoreInterrupt() = 0;
};

}  // namespace velmora::velm::application::port
