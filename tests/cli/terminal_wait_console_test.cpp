/*
 * Checks the status line that TerminalWaitConsole keeps at the bottom of the terminal while velm
 * waits. showLine draws it, writeAbove and errorStream put other output above it, and clearLine
 * removes it. Platform calls go to a shared fake that fakeCalls resets, so a test builds the
 * console first and changes the fake afterwards. Normal output and the error stream share one
 * string stream, which makes the expected strings an exact record of erasing, writing and drawing
 * again. The threaded tests cover timed redraws and lines arriving from several writers, and the
 * last ones cover Ctrl-C.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/terminal_wait_console.hpp"
#include "support/scoped_environment.hpp"

namespace velmora::velm::cli {
namespace {

using platform::LineRedraw;
using velm::testing::ScopedEnvironment;

// The platform calls are plain functions, so what they see and answer lives here.
struct FakeConsole {
    LineRedraw redraw = LineRedraw::Escapes;
    std::size_t columns = 80;
    int prepared = 0;
    int restored = 0;
    // Kept so that a test can call it directly, as Ctrl-C would.
    std::function<void()> interruptHandler;
    int watchesStopped = 0;
    std::vector<int> exits;
};
FakeConsole fake;

// With the default of one hour no timed redraw falls within a test, so the expected output holds
// only the draws that the test itself causes. Tests about redrawing pass a few milliseconds.
ErrorConsoleCalls fakeCalls(std::chrono::milliseconds redrawInterval = std::chrono::hours(1)) {
    // Wipes anything set earlier, so settings made before the console is constructed would be
    // lost. Changing fake.redraw afterwards still works because the console does not call prepare
    // until it is first used.
    fake = FakeConsole{};
    ErrorConsoleCalls calls;
    calls.prepare = [] {
        ++fake.prepared;
        return fake.redraw;
    };
    calls.restore = [] { ++fake.restored; };
    calls.columns = [] { return fake.columns; };
    calls.watchInterrupts = [](std::function<void()> handler) {
        fake.interruptHandler = std::move(handler);
    };
    calls.stopInterruptWatch = [] { ++fake.watchesStopped; };
    // Only records the status and returns, so a test can go on and look at what happened before
    // the exit.
    calls.exit = [](int status) { fake.exits.push_back(status); };
    calls.redrawInterval = redrawInterval;
    return calls;
}

application::port::WaitConsole::LineText fixed(std::string text) {
    // The text is copied into the callable, which can therefore be called again for later redraws.
    // The time passed in is ignored.
    return [text](std::chrono::steady_clock::time_point) { return text; };
}

/// The rows a terminal shows after `bytes`: text, "\r", "\n" and "erase to the end of the line";
/// the last element is the row the cursor is on.
std::vector<std::string> screenRows(const std::string& bytes) {
    // Plays the bytes back as a terminal would. "\rabc\r\x1b[K" first gives the row "abc", then
    // moves to column 0 and cuts the row there, leaving it empty. Columns are counted in bytes,
    // which suits the ASCII text it is used for.
    std::vector<std::string> rows(1);
    std::size_t column = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string& row = rows.back();
        if (bytes.compare(at, 3, "\x1b[K") == 0) {
            row.resize(std::min(row.size(), column));
            // The loop's own ++at skips the third byte of the sequence.
            at += 2;
        } else if (bytes[at] == '\r') {
            column = 0;
        } else if (bytes[at] == '\n') {
            rows.emplace_back();
            column = 0;
        } else {
            // Grows the row only when writing past its end. After a "\r" the old characters are
            // overwritten in place, so "QUEUED" followed by "\rOK" would read "OKEUED" and show
            // text that was not covered.
            row.resize(std::max(row.size(), column + 1), ' ');
            row[column++] = bytes[at];
        }
    }
    return rows;
}

class TerminalWaitConsoleTest : public ::testing::Test {
  protected:
    // Fixes TERM for each test, because a "dumb" value inherited from the surrounding shell would
    // turn the line off.
    ScopedEnvironment environment{"TERM", "xterm"};
    // One stream for both, so that the order of what goes to each is what the screen shows.
    std::ostringstream screen;
};

TEST_F(TerminalWaitConsoleTest, LinesWrittenAboveFindTheLineErasedAndDrawnAgain) {
    struct Case {
        LineRedraw redraw;
        std::string expected;
    };
    // "| build #3 RUNNING 5s" is 21 characters long. Without escape sequences the line is erased
    // by writing that many spaces over it and returning to the first column.
    const std::string blank(21, ' ');
    const std::vector<Case> cases = {
        {LineRedraw::Escapes,
         "\r| build #3 RUNNING 5s\x1b[K\r\x1b[K"
         "log line\n"
         "\r| build #3 RUNNING 5s\x1b[K\r\x1b[K"},
        {LineRedraw::CarriageReturn, "\r| build #3 RUNNING 5s\r" + blank + "\rlog line\n" +
                                         "\r| build #3 RUNNING 5s\r" + blank + "\r"},
    };
    for (const Case& c : cases) {
        screen.str("");
        {
            // The inner scope ends the console's life before restored is read, so a restore made
            // by the destructor is counted too, and the total must still be one.
            TerminalWaitConsole console(screen, screen, fakeCalls());
            fake.redraw = c.redraw;
            ASSERT_TRUE(console.canShowLine());
            console.showLine(fixed("| build #3 RUNNING 5s"));
            console.writeAbove([&] { screen << "log line\n"; });
            console.clearLine();
            EXPECT_EQ(screen.str(), c.expected);
        }
        EXPECT_EQ(fake.restored, 1);
    }
}

TEST_F(TerminalWaitConsoleTest, ShorterTextCoversTheLongerOneWithoutEscapes) {
    TerminalWaitConsole console(screen, screen, fakeCalls());
    fake.redraw = LineRedraw::CarriageReturn;
    console.showLine(fixed("QUEUED 10s"));
    console.showLine(fixed("OK 11s"));
    // "QUEUED 10s" has 10 characters and "OK 11s" has 6, so four spaces cover the rest of the
    // older text.
    EXPECT_EQ(screen.str(), "\rQUEUED 10s\rOK 11s    ");
}

TEST_F(TerminalWaitConsoleTest, NoTerminalNoLineButWritesStillHappen) {
    for (const bool dumb : {false, true}) {
        // Overrides the fixture's value for one pass of the loop.
        ScopedEnvironment term("TERM", dumb ? "dumb" : "xterm");
        screen.str("");
        TerminalWaitConsole console(screen, screen, fakeCalls());
        fake.redraw = LineRedraw::None;
        if (dumb) fake.redraw = LineRedraw::Escapes;  // TERM=dumb wins over what is there
        EXPECT_FALSE(console.canShowLine());
        console.showLine(fixed("build RUNNING"));
        console.writeAbove([&] { screen << "log line\n"; });
        console.clearLine();
        EXPECT_EQ(screen.str(), "log line\n");
        // With TERM=dumb the platform is not even asked. Otherwise it is asked once, although four
        // calls in a row depend on the answer.
        EXPECT_EQ(fake.prepared, dumb ? 0 : 1);
    }
}

TEST_F(TerminalWaitConsoleTest, TheLineNeverReachesTheLastColumn) {
    TerminalWaitConsole console(screen, screen, fakeCalls());
    fake.columns = 8;
    // Eight columns leave room for seven characters, "déploy " with its space. The é takes two
    // bytes but counts as one column, so eight bytes are written. Filling the last column could
    // make the terminal wrap, and "\r" would then return to the wrong row.
    console.showLine(fixed("d\xc3\xa9ploy #12 RUNNING"));
    EXPECT_EQ(screen.str(), "\rd\xc3\xa9ploy \x1b[K");
}

TEST_F(TerminalWaitConsoleTest, KeepsDrawingUntilCleared) {
    TerminalWaitConsole console(screen, screen, fakeCalls(std::chrono::milliseconds(5)));
    int asked = 0;
    std::mutex counted;
    // Called from another thread while the test sleeps, so the counter needs the lock.
    console.showLine([&](std::chrono::steady_clock::time_point) {
        const std::lock_guard lock(counted);
        return "tick " + std::to_string(++asked);
    });
    // Waits for the fourth draw but gives up after 2000 rounds of 5 ms, about ten seconds, so a
    // console that stops drawing fails the test and does not hang it.
    for (int wait = 0; wait < 2000; ++wait) {
        {
            const std::lock_guard lock(counted);
            if (asked >= 4) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Has to come before the test ends: the callable refers to asked and counted, which are
    // destroyed before the console. The fourth text may only just have been handed over, so the
    // check below also relies on a draw already begun being finished.
    console.clearLine();
    const std::string drawn = screen.str();
    EXPECT_NE(drawn.find("\rtick 4\x1b[K"), std::string::npos) << drawn;
    EXPECT_TRUE(drawn.ends_with("\r\x1b[K")) << drawn;
    const int afterClear = asked;
    // Six redraw intervals pass, enough for a drawing loop that was still running to ask again.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(asked, afterClear);
}

TEST_F(TerminalWaitConsoleTest, ErrorStreamLinesFromAnotherThreadGoAboveTheLine) {
    TerminalWaitConsole console(screen, screen, fakeCalls());
    console.showLine(fixed("build RUNNING"));
    std::ostream& err = console.errorStream();
    // Written in pieces, as the trace writer puts a line together. A line is held per thread, so
    // its end comes from the thread that began it (another thread's id may differ, or be reused).
    std::promise<void> started;
    // The two promises fix the order: the writer stops in the middle of its line until the test
    // has looked at the screen. Nothing writes to the stream at that moment, so reading it does
    // not race.
    std::promise<void> looked;
    std::thread writer([&, looking = looked.get_future()] {
        err << "velm debug: "
            << "> GET /runs/r-1";
        started.set_value();
        looking.wait();
        err << '\n' << "velm debug: < HTTP/1.1 200 OK\n" << std::flush;
        // This piece never gets its newline, so it is held until clearLine, which erases the
        // status line and then writes the piece as it is, with no newline added.
        err << "velm debug: cut short";
    });
    started.get_future().wait();
    EXPECT_EQ(screen.str(), "\rbuild RUNNING\x1b[K") << "a line's start waits for its end";
    looked.set_value();
    writer.join();
    console.clearLine();
    EXPECT_EQ(screen.str(),
              "\rbuild RUNNING\x1b[K\r\x1b[K"
              "velm debug: > GET /runs/r-1\n"
              "\rbuild RUNNING\x1b[K\r\x1b[K"
              "velm debug: < HTTP/1.1 200 OK\n"
              "\rbuild RUNNING\x1b[K\r\x1b[K"
              "velm debug: cut short");
}

TEST_F(TerminalWaitConsoleTest, ErrorStreamPassesTextAsItComesWithoutALine) {
    struct Case {
        const char* name;
        LineRedraw redraw;
        bool waiting;
    };
    // In both cases there is no status line on the screen, either because no wait has begun or
    // because there is no terminal. Nothing needs to be held back, so even half a line appears at
    // once.
    for (const Case& c : {Case{"no wait", LineRedraw::Escapes, false},
                          Case{"not a terminal", LineRedraw::None, true}}) {
        screen.str("");
        TerminalWaitConsole console(screen, screen, fakeCalls());
        fake.redraw = c.redraw;
        if (c.waiting) {
            console.showLine(fixed("build RUNNING"));
        }
        std::ostream& err = console.errorStream();
        err << "velm debug: " << 42;
        EXPECT_EQ(screen.str(), "velm debug: 42") << c.name;
        err << " \xc3\xa9\n" << std::flush;
        // The callback writes through the console's own error stream from inside writeAbove, and
        // its text must still come out in its place.
        console.writeAbove([&] { err << "log line\n"; });
        err.put('!');
        EXPECT_EQ(screen.str(), "velm debug: 42 \xc3\xa9\nlog line\n!") << c.name;
    }
}

TEST_F(TerminalWaitConsoleTest, LinesFromManyThreadsNeverMixWithTheLine) {
    TerminalWaitConsole console(screen, screen, fakeCalls(std::chrono::milliseconds(1)));
    // Atomic because both the timer and the writing threads can cause a draw.
    std::atomic<int> draws = 0;
    console.showLine(
        [&](std::chrono::steady_clock::time_point) { return "live " + std::to_string(++draws); });
    constexpr int kThreads = 3;
    constexpr int kLines = 200;
    std::vector<std::string> expected;
    std::vector<std::thread> tracers;
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int line = 0; line < kLines; ++line) {
            expected.push_back("velm debug: thread " + std::to_string(thread) + " line " +
                               std::to_string(line));
        }
        // thread is captured by value because the loop variable changes while the tracers run.
        tracers.emplace_back([&console, thread] {
            for (int line = 0; line < kLines; ++line) {
                console.errorStream() << "velm debug: thread " << thread << " line " << line << '\n'
                                      << std::flush;
            }
        });
    }
    for (int line = 0; line < kLines; ++line) {
        expected.push_back("log " + std::to_string(line));
        console.writeAbove([&] { console.errorStream() << "log " << line << '\n'; });
    }
    for (std::thread& tracer : tracers) {
        tracer.join();
    }
    console.clearLine();
    // Read only after the tracers have been joined and the line cleared, when nothing writes any
    // more. Each status line was erased before other text took its row, so only the 600 trace
    // lines and 200 log lines should remain.
    std::vector<std::string> rows = screenRows(screen.str());
    EXPECT_EQ(rows.back(), "") << "the line is gone";
    rows.pop_back();
    // The threads interleave in any order, so both lists are sorted. Equality then means that each
    // line arrived whole and once, with no piece of "live" text in it.
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_GT(draws.load(), kThreads * kLines) << "drawn again after each line";
}

TEST_F(TerminalWaitConsoleTest, CtrlCErasesTheLineSaysSoAndExitsWith130) {
    TerminalWaitConsole console(screen, screen, fakeCalls());
    console.interruptWith("velm: stopped following run r-1");
    // Stops the test here if no handler was registered, since calling an empty std::function
    // throws.
    ASSERT_TRUE(fake.interruptHandler);
    console.showLine(fixed("build RUNNING"));
    fake.interruptHandler();
    // The status line is erased first, so the notice starts on a clean row.
    EXPECT_EQ(screen.str(), "\rbuild RUNNING\x1b[K\r\x1b[Kvelm: stopped following run r-1\n");
    EXPECT_EQ(fake.exits, std::vector<int>{130});
    EXPECT_EQ(fake.restored, 1);
    console.restoreInterrupt();
    EXPECT_EQ(fake.watchesStopped, 1);
    // A second call must not stop the watch again, so the count stays at 1.
    console.restoreInterrupt();
    EXPECT_EQ(fake.watchesStopped, 1);
}

TEST_F(TerminalWaitConsoleTest, CtrlCEndsAHeldLineBeforeTheNotice) {
    TerminalWaitConsole console(screen, screen, fakeCalls());
    console.interruptWith("velm: stopped following run r-1");
    console.showLine(fixed("build RUNNING"));
    // The thread ends without finishing its line, and the console still holds the piece. Unlike
    // clearLine, the interrupt handler adds a newline after it, because otherwise the notice would
    // continue on the same row.
    std::thread([&] { console.errorStream() << "velm debug: connect"; }).join();
    fake.interruptHandler();
    EXPECT_EQ(
        screen.str(),
        "\rbuild RUNNING\x1b[K\r\x1b[Kvelm debug: connect\nvelm: stopped following run r-1\n");
    EXPECT_EQ(fake.exits, std::vector<int>{130});
}

}  // namespace
}  // namespace velmora::velm::cli
