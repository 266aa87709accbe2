/*
 * Checks how the console behind standard error is prepared for redrawing a line, put back
 * afterwards, and watched for Ctrl-C. Most mode tests pass fakeCalls to prepareErrorConsole, so
 * that reads and writes of the console mode land in the shared fake, which each of these tests
 * resets first. The pipe test works on the process's real standard error handle instead. The
 * interrupt test calls onConsoleControl directly and raises no real event.
 */
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "cli/error_console_windows.hpp"

namespace velmora::velm::platform {
namespace {

constexpr DWORD kVirtualTerminal = 0x0004;

// A console as the mode calls see it: its mode, and whether it takes virtual-terminal
// processing.
struct FakeConsole {
    bool isConsole = true;
    DWORD mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    bool takesEscapes = true;
    // Holds accepted modes only; a refused call leaves no entry.
    std::vector<DWORD> modesSet;
};
FakeConsole fake;

ConsoleModeCalls fakeCalls() {
    // The lambdas capture nothing and reach their state through the global fake, so the tests can
    // change it between calls.
    return {[](HANDLE, LPDWORD mode) -> BOOL {
                *mode = fake.mode;
                return fake.isConsole;
            },
            [](HANDLE, DWORD mode) -> BOOL {
                // Refuses before recording anything, so both mode and modesSet stay as they were.
                if ((mode & kVirtualTerminal) != 0 && !fake.takesEscapes) {
                    return FALSE;
                }
                fake.modesSet.push_back(mode);
                fake.mode = mode;
                return TRUE;
            }};
}

// An arbitrary value that is neither null nor INVALID_HANDLE_VALUE. The fake calls ignore the
// handle, so it is never used as a real one.
const HANDLE kSomeHandle = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(42));

TEST(ErrorConsoleWindows, ModeTurnedOnAndBackWhereTheConsoleTakesIt) {
    fake = FakeConsole{};
    const DWORD before = fake.mode;
    EXPECT_EQ(prepareErrorConsole(kSomeHandle, fakeCalls()), LineRedraw::Escapes);
    EXPECT_EQ(fake.mode, before | kVirtualTerminal);
    restoreErrorConsole();
    EXPECT_EQ(fake.mode, before);
    // The second restore must do nothing: modesSet keeps two entries, one for turning the mode on
    // and one for putting it back.
    restoreErrorConsole();
    EXPECT_EQ(fake.modesSet.size(), 2U);
}

TEST(ErrorConsoleWindows, ARefusingConsoleGetsTheCarriageReturnRedrawAndKeepsItsMode) {
    fake = FakeConsole{};
    fake.takesEscapes = false;
    const DWORD before = fake.mode;
    EXPECT_EQ(prepareErrorConsole(kSomeHandle, fakeCalls()), LineRedraw::CarriageReturn);
    // Nothing was changed, so restoring must not write a mode either.
    restoreErrorConsole();
    EXPECT_EQ(fake.mode, before);
    EXPECT_TRUE(fake.modesSet.empty());
}

TEST(ErrorConsoleWindows, AlreadyOnIsLeftAloneAndNoConsoleIsNoTerminal) {
    fake = FakeConsole{};
    // The bit was set before prepareErrorConsole ran, so it belongs to someone else and restoring
    // must not clear it.
    fake.mode |= kVirtualTerminal;
    EXPECT_EQ(prepareErrorConsole(kSomeHandle, fakeCalls()), LineRedraw::Escapes);
    restoreErrorConsole();
    EXPECT_TRUE(fake.modesSet.empty());

    fake = FakeConsole{};
    fake.isConsole = false;
    EXPECT_EQ(prepareErrorConsole(kSomeHandle, fakeCalls()), LineRedraw::None);
    EXPECT_EQ(prepareErrorConsole(INVALID_HANDLE_VALUE, fakeCalls()), LineRedraw::None);
}

TEST(ErrorConsoleWindows, StandardErrorOnAPipeIsNoTerminal) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
    // The handle is process-wide, so it is put back before the pipe is closed. The checks in
    // between are EXPECT, not ASSERT, because an early return would leave standard error on the
    // pipe.
    const HANDLE saved = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetStdHandle(STD_ERROR_HANDLE, write);
    EXPECT_EQ(prepareErrorConsole(), LineRedraw::None);
    EXPECT_EQ(errorConsoleColumns(), 0U);
    ::SetStdHandle(STD_ERROR_HANDLE, saved);
    ::CloseHandle(read);
    ::CloseHandle(write);
}

TEST(ErrorConsoleWindows, CtrlCAndCtrlBreakGoToTheHandlerOtherEventsDoNot) {
    int calls = 0;
    watchInterrupts([&] { ++calls; });
    EXPECT_TRUE(onConsoleControl(CTRL_C_EVENT));
    EXPECT_TRUE(onConsoleControl(CTRL_BREAK_EVENT));
    EXPECT_FALSE(onConsoleControl(CTRL_CLOSE_EVENT));
    EXPECT_EQ(calls, 2);
    // The handler refers to the local calls, so the watch has to end before this test returns.
    // Afterwards Ctrl-C is still reported as handled, but the count stays at 2.
    stopInterruptWatch();
    EXPECT_TRUE(onConsoleControl(CTRL_C_EVENT));
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace velmora::velm::platform
