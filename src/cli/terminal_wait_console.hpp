#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>

#include "application/port/wait_console.hpp"
#include "cli/error_console.hpp"

namespace velmora::velm::cli {

/// The platform calls a TerminalWaitConsole makes; tests put fakes in their place.
struct ErrorConsoleCalls {
    platform::LineRedraw (*prepare)() = platform::prepareErrorConsole;
    void (*restore)() = platform::restoreErrorConsole;
    std::size_t (*columns)() = platform::errorConsoleColumns;
    void (*watchInterrupts)(std::function<void()>) = platform::watchInterrupts;
    void (*stopInterruptWatch)() = platform::stopInterruptWatch;
    /// Ends the program; std::_Exit in the real program.
    void (*exit)(int status) = nullptr;
    /// How often the line is drawn again while nothing else happens.
    std::chrono::milliseconds redrawInterval{1000};
};

/// The wait console over the program's standard streams: a live line at the bottom of a
/// terminal, drawn by a thread of its own once a second, and Ctrl-C turned into a notice and
/// exit status 130. Every write of a wait goes through it, so no two of them mix on the screen.
class TerminalWaitConsole final : public application::port::WaitConsole {
  public:
    TerminalWaitConsole(std::ostream& out, std::ostream& err, ErrorConsoleCalls calls = {});
    ~TerminalWaitConsole() override;
    TerminalWaitConsole(const TerminalWaitConsole&) = delete;
    TerminalWaitConsole& operator=(const TerminalWaitConsole&) = delete;

    /// The error stream to give the command in place of `err`, safe to write from any thread
    /// (the network trace comes from the HTTP library's own). While the line is on the screen,
    /// each whole line written to it goes above the line as writeAbove would put it, and a
    /// line's start waits for its end; at any other time the text passes to `err` as it comes.
    std::ostream& errorStream() { return errorStream_; }

    bool canShowLine() override;
    void showLine(LineText text) override;
    void clearLine() override;
    void writeAbove(const std::function<void()>& write) override;
    void interruptWith(std::string notice) override;
    void restoreInterrupt() override;

  private:
    using Lock = std::unique_lock<std::mutex>;

    /// Hands everything written to errorStream() to the console, unbuffered.
    class ErrorBuffer final : public std::streambuf {
      public:
        explicit ErrorBuffer(TerminalWaitConsole& console) : console_(console) {}

      protected:
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int_type overflow(int_type character) override;
        int sync() override;

      private:
        TerminalWaitConsole& console_;
    };

    bool fromErrorStream(std::string_view text);
    bool flushErrorStream();
    /// Writes what is held, each thread's text in turn; with `endLines` each ends its line.
    void writeHeld(const Lock&, bool endLines);
    void draw(const Lock&);
    void erase(const Lock&);
    void tick();
    void interrupted();

    std::ostream& out_;
    std::ostream& err_;
    ErrorConsoleCalls calls_;
    std::optional<platform::LineRedraw> redraw_;

    std::mutex mutex_;
    std::condition_variable wake_;
    LineText text_;
    /// Characters of the line on the screen now; 0 when none is drawn.
    std::size_t drawn_ = 0;
    std::string shown_;
    std::thread ticker_;
    bool stopTicking_ = false;
    std::string notice_;
    bool watching_ = false;
    /// What each thread wrote to errorStream() while the line was shown and is not a whole
    /// line yet.
    std::map<std::thread::id, std::string> held_;
    ErrorBuffer errorBuffer_{*this};
    std::ostream errorStream_{&errorBuffer_};
};

}  // namespace velmora::velm::cli
