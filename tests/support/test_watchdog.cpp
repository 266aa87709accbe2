// The watchdog of test_watchdog.hpp: a listener that notes when each test starts, and a thread
// that looks once a second whether the running test has overrun its time.
#include "support/test_watchdog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "support/thread_states.hpp"

namespace velmora::velm::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kLinesKept = 400;

struct Watch {
    std::mutex mutex;
    std::deque<std::string> lines;
    std::string test;  ///< the running test, empty between tests
    Clock::time_point started;
};

Watch& watch() {
    static Watch* const instance = new Watch();  // never destroyed: the thread outlives main
    return *instance;
}

void reportAndEnd(const std::string& test, int seconds) {
    std::ostringstream report;
    report << "\nwatchdog: " << test << " has run for more than " << seconds
           << " s; the last lines traced before:\n";
    {
        std::lock_guard lock(watch().mutex);
        for (const auto& line : watch().lines) {
            report << "  " << line << '\n';
        }
    }
    report << "watchdog: the threads of this program:\n";
    describeThreads(report);
    std::cerr << report.str() << std::flush;
    std::fflush(nullptr);
    std::_Exit(1);
}

class WatchdogListener : public ::testing::EmptyTestEventListener {
  public:
    explicit WatchdogListener(int seconds) {
        std::thread([seconds] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                std::string overrun;
                {
                    std::lock_guard lock(watch().mutex);
                    if (!watch().test.empty() &&
                        Clock::now() - watch().started > std::chrono::seconds(seconds)) {
                        overrun = watch().test;
                    }
                }
                if (!overrun.empty()) {
                    reportAndEnd(overrun, seconds);
                }
            }
        }).detach();
    }

    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard lock(watch().mutex);
        watch().test = std::string(info.test_suite_name()) + "." + info.name();
        watch().started = Clock::now();
        watch().lines.clear();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(watch().mutex);
        watch().test.clear();
    }
};

// Installed before main: gtest_main keeps listeners appended this early.
const bool installed = [] {
    const char* setting = std::getenv("VELM_TEST_WATCHDOG_SECONDS");
    const int seconds = setting != nullptr ? std::atoi(setting) : 0;
    if (seconds > 0) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener(seconds));
    }
    return true;
}();

}  // namespace

void noteActivity(const std::string& line) {
    std::lock_guard lock(watch().mutex);
    watch().lines.push_back(line);
    if (watch().lines.size() > kLinesKept) {
        watch().lines.pop_front();
    }
}

}  // namespace velmora::velm::testing
