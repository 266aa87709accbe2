#include "cli/error_console_windows.hpp"

#include <mutex>
#include <utility>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace velmora::velm::platform {
namespace {

HANDLE gConsole = nullptr;
DWORD gSavedMode = 0;
bool gModeChanged = false;
ConsoleModeCalls gModeCalls;

std::mutex gHandlerMutex;
std::function<void()> gHandler;

}  // namespace

// The system calls this on a thread of its own for each console event.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    std::function<void()> handler;
    {
        const std::lock_guard lock(gHandlerMutex);
        handler = gHandler;
    }
    if (handler) {
        handler();
    }
    return TRUE;
}

LineRedraw prepareErrorConsole(HANDLE console, const ConsoleModeCalls& calls) {
    DWORD mode = 0;
    if (console == nullptr || console == INVALID_HANDLE_VALUE || !calls.getMode(console, &mode)) {
        return LineRedraw::None;
    }
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        return LineRedraw::Escapes;
    }
    // Consoles before Windows 10 refuse the mode; they still move to the start of a line.
    if (!calls.setMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        return LineRedraw::CarriageReturn;
    }
    gConsole = console;
    gSavedMode = mode;
    gModeChanged = true;
    gModeCalls = calls;
    return LineRedraw::Escapes;
}

LineRedraw prepareErrorConsole() {
    return prepareErrorConsole(::GetStdHandle(STD_ERROR_HANDLE), ConsoleModeCalls{});
}

void restoreErrorConsole() {
    if (gModeChanged) {
        gModeCalls.setMode(gConsole, gSavedMode);
        gModeChanged = false;
    }
}

std::size_t errorConsoleColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) {
        return 0;
    }
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

void watchInterrupts(std::function<void()> handler) {
    {
        const std::lock_guard lock(gHandlerMutex);
        gHandler = std::move(handler);
    }
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void stopInterruptWatch() {
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
    const std::lock_guard lock(gHandlerMutex);
    gHandler = nullptr;
}

}  // namespace velmora::velm::platform
