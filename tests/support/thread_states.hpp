#pragma once

// What each thread of this program is doing, for the test watchdog; one file per platform.

#include <ostream>

namespace velmora::velm::testing {

/// Writes the backtrace of every thread of this process to `out`, or a line saying why not.
void describeThreads(std::ostream& out);

}  // namespace velmora::velm::testing
