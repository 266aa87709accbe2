#include "cli/terminal_wait_console.hpp"

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::velm::cli {
namespace {

/// A writer stuck on a full pipe must not keep Ctrl-C from ending the program.
constexpr auto kLongestWaitForWriter = std::chrono::seconds(1);

/// The console whose writeAbove runs on this thread: what that thread writes to the console's
/// error stream meanwhile goes straight through, as the thread holds the lock already.
thread_local const TerminalWaitConsole* tWritingAbove = nullptr;

/// At most `columns` - 1 characters, so that the terminal never wraps the line (a wrapped line
/// could not be erased from its last row). Counts UTF-8 sequences, not bytes.
std::string fitted(const std::string& text, std::size_t columns) {
    const std::size_t room = (columns == 0 ? 80 : columns) - 1;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == room) {
            return text.substr(0, at);
        }
    }
    return text;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

[[noreturn]] void exitNow(int status) {
    std::_Exit(status);
}

}  // namespace

TerminalWaitConsole::TerminalWaitConsole(std::ostream& out, std::ostream& err,
                                         ErrorConsoleCalls calls)
    : out_(out), err_(err), calls_(calls) {
    if (calls_.exit == nullptr) {
        calls_.exit = exitNow;
    }
    // The same flags and tie as `err` (unit buffering, flushing the output first), so that
    // writes come out as they would on `err` itself.
    errorStream_.copyfmt(err_);
}

TerminalWaitConsole::~TerminalWaitConsole() {
    clearLine();
    restoreInterrupt();
    if (redraw_) {
        calls_.restore();
    }
}

bool TerminalWaitConsole::canShowLine() {
    // Ctrl-C may already be watched, and its handler reads what is decided here.
    const Lock lock(mutex_);
    if (!redraw_) {
        const char* term = std::getenv("TERM");
        redraw_ = term != nullptr && std::string_view(term) == "dumb" ? platform::LineRedraw::None
                                                                      : calls_.prepare();
    }
    return *redraw_ != platform::LineRedraw::None;
}

void TerminalWaitConsole::showLine(LineText text) {
    if (!canShowLine()) {
        return;
    }
    Lock lock(mutex_);
    text_ = std::move(text);
    draw(lock);
    if (!ticker_.joinable()) {
        stopTicking_ = false;
        ticker_ = std::thread([this] { tick(); });
    }
}

void TerminalWaitConsole::clearLine() {
    {
        Lock lock(mutex_);
        stopTicking_ = true;
        text_ = nullptr;
        erase(lock);
        writeHeld(lock, false);
    }
    wake_.notify_all();
    if (ticker_.joinable()) {
        ticker_.join();
    }
}

void TerminalWaitConsole::writeAbove(const std::function<void()>& write) {
    Lock lock(mutex_);
    erase(lock);
    {
        const TerminalWaitConsole* const outer = std::exchange(tWritingAbove, this);
        struct Restore {
            const TerminalWaitConsole* outer;
            ~Restore() { tWritingAbove = outer; }
        } restore{outer};
        write();
    }
    // What was written reaches the screen before the line comes back below it.
    out_.flush();
    err_.flush();
    draw(lock);
}

void TerminalWaitConsole::interruptWith(std::string notice) {
    {
        Lock lock(mutex_);
        notice_ = std::move(notice);
    }
    if (!watching_) {
        watching_ = true;
        calls_.watchInterrupts([this] { interrupted(); });
    }
}

void TerminalWaitConsole::restoreInterrupt() {
    if (watching_) {
        watching_ = false;
        calls_.stopInterruptWatch();
    }
}

bool TerminalWaitConsole::fromErrorStream(std::string_view text) {
    if (tWritingAbove == this) {
        err_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return !err_.bad();
    }
    const Lock lock(mutex_);
    // Held apart for each thread, so that lines written at once from two threads stay whole.
    const auto held = held_.try_emplace(std::this_thread::get_id()).first;
    std::string& pending = held->second;
    pending.append(text);
    std::size_t through = 0;
    if (drawn_ == 0) {
        through = pending.size();
        err_.write(pending.data(), static_cast<std::streamsize>(through));
    } else if (const std::size_t end = pending.rfind('\n'); end != std::string::npos) {
        // Whole lines only: the start of one drawn now would have the line drawn after it.
        through = end + 1;
        erase(lock);
        err_.write(pending.data(), static_cast<std::streamsize>(through));
        err_.flush();
        draw(lock);
    }
    pending.erase(0, through);
    if (pending.empty()) {
        held_.erase(held);
    }
    return !err_.bad();
}

bool TerminalWaitConsole::flushErrorStream() {
    if (tWritingAbove != this) {
        const Lock lock(mutex_);
        err_.flush();
    } else {
        err_.flush();
    }
    return !err_.bad();
}

void TerminalWaitConsole::writeHeld(const Lock&, bool endLines) {
    for (auto& [thread, text] : held_) {
        if (endLines && !text.ends_with('\n')) {
            text += '\n';
        }
        err_.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    if (!held_.empty()) {
        err_.flush();
        held_.clear();
    }
}

std::streamsize TerminalWaitConsole::ErrorBuffer::xsputn(const char* text, std::streamsize count) {
    return console_.fromErrorStream(std::string_view(text, static_cast<std::size_t>(count))) ? count
                                                                                             : 0;
}

TerminalWaitConsole::ErrorBuffer::int_type TerminalWaitConsole::ErrorBuffer::overflow(
    int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    const char byte = traits_type::to_char_type(character);
    return console_.fromErrorStream(std::string_view(&byte, 1)) ? character : traits_type::eof();
}

int TerminalWaitConsole::ErrorBuffer::sync() {
    return console_.flushErrorStream() ? 0 : -1;
}

void TerminalWaitConsole::draw(const Lock&) {
    if (!text_ || !redraw_ || *redraw_ == platform::LineRedraw::None) {
        return;
    }
    std::string line = fitted(text_(std::chrono::steady_clock::now()), calls_.columns());
    // The same text again (a new status within the same second) changes nothing on the screen.
    if (drawn_ > 0 && line == shown_) {
        return;
    }
    const std::size_t width = characterCount(line);
    if (*redraw_ == platform::LineRedraw::Escapes) {
        err_ << '\r' << line << "\x1b[K";
    } else {
        err_ << '\r' << line << std::string(drawn_ > width ? drawn_ - width : 0, ' ');
    }
    err_.flush();
    drawn_ = width;
    shown_ = std::move(line);
}

void TerminalWaitConsole::erase(const Lock&) {
    if (drawn_ == 0 || !redraw_) {
        return;
    }
    if (*redraw_ == platform::LineRedraw::Escapes) {
        err_ << "\r\x1b[K";
    } else {
        err_ << '\r' << std::string(drawn_, ' ') << '\r';
    }
    err_.flush();
    drawn_ = 0;
}

void TerminalWaitConsole::tick() {
    Lock lock(mutex_);
    auto next = std::chrono::steady_clock::now() + calls_.redrawInterval;
    while (!stopTicking_) {
        if (wake_.wait_until(lock, next, [this] { return stopTicking_; })) {
            return;
        }
        draw(lock);
        next += calls_.redrawInterval;
    }
}

void TerminalWaitConsole::interrupted() {
    // Tried again and again rather than a timed lock, which ThreadSanitizer cannot follow.
    Lock lock(mutex_, std::defer_lock);
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWaitForWriter;
    while (!lock.try_lock() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool quiet = lock.owns_lock();
    if (quiet) {
        erase(lock);
        // A line cut short still ends before the notice.
        writeHeld(lock, true);
        out_.flush();
    }
    err_ << notice_ << '\n';
    err_.flush();
    // Without the lock the console mode may be changing under us; the process ends either way.
    if (quiet && redraw_) {
        calls_.restore();
    }
    calls_.exit(application::port::kInterruptedExitStatus);
}

}  // namespace velmora::velm::cli
