#pragma once

#include <cstddef>
#include <functional>

namespace velmora::velm::platform {

/// How standard error can draw a line again in place.
enum class LineRedraw {
    /// Not a terminal: nothing but plain lines.
    None,
    /// "\r" and "erase to the end of the line".
    Escapes,
    /// A console without escape sequences: "\r" and spaces over what was there.
    CarriageReturn,
};

/// Whether standard error is a terminal and how it redraws a line. On Windows this turns the
/// console's virtual-terminal processing on where the console allows it; restoreErrorConsole
/// puts the mode back as it was.
LineRedraw prepareErrorConsole();
void restoreErrorConsole();

/// Columns of the terminal standard error writes to; 0 when unknown.
std::size_t errorConsoleColumns();

/// From now until stopInterruptWatch, Ctrl-C (SIGINT; the console's Ctrl+C or Ctrl+Break) calls
/// `handler` on a thread of its own instead of ending the program.
void watchInterrupts(std::function<void()> handler);
void stopInterruptWatch();

}  // namespace velmora::velm::platform
