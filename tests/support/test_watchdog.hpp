#pragma once

// A watchdog for the test programs: when VELM_TEST_WATCHDOG_SECONDS is set and one test runs
// longer, the program prints the test's name, the last lines its clients traced and the states
// of its threads, then ends with a failure, before the runner's own timeout kills it without a
// word (test_watchdog.cpp). The Windows test run under wine sets it.

#include <string>

namespace velmora::velm::testing {

/// Keeps `line` among the last lines traced in this test program; they are printed when a test
/// overruns the watchdog.
void noteActivity(const std::string& line);

}  // namespace velmora::velm::testing
