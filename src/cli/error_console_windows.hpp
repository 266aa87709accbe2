#pragma once

#include <windows.h>

#include "cli/error_console.hpp"

namespace velmora::velm::platform {

/// The two console calls prepareErrorConsole makes, so that a test can play a console that
/// refuses virtual-terminal processing.
struct ConsoleModeCalls {
    BOOL(WINAPI* getMode)(HANDLE, LPDWORD) = ::GetConsoleMode;
    BOOL(WINAPI* setMode)(HANDLE, DWORD) = ::SetConsoleMode;
};

/// prepareErrorConsole for the given handle and calls; restoreErrorConsole undoes a change it
/// made through the same calls.
LineRedraw prepareErrorConsole(HANDLE console, const ConsoleModeCalls& calls);

/// The console control handler: Ctrl-C and Ctrl-Break go to the handler that watchInterrupts
/// installed and count as handled; every other event is left to the next handler.
BOOL WINAPI onConsoleControl(DWORD event);

}  // namespace velmora::velm::platform
