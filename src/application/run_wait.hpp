#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "application/command_context.hpp"
#include "application/port/api_error.hpp"
#include "application/run_wait_options.hpp"
#include "records/run.hpp"

namespace velmora::velm::application {

/// Exit statuses of a command that waits for a run to end (1 to 6 report failures).
inline constexpr int kRunFailedExitStatus = 7;
inline constexpr int kRunCancelledExitStatus = 8;
inline constexpr int kWaitTimedOutExitStatus = 9;

/// How long a follower waits between two looks at a running run.
inline constexpr std::int64_t kRunPollIntervalMilliseconds = 2000;

/// One command's wait for a run to end: the pauses between looks and the deadline, requests sent
/// again while the service does not answer, the live line on a terminal, Ctrl-C, and the exit
/// status the run's end gives.
class RunWait {
  public:
    /// `run` is what is known of the run before the first look (the started or listed run).
    RunWait(const CommandContext& context, const records::Execution& run);
    ~RunWait();
    RunWait(const RunWait&) = delete;
    RunWait& operator=(const RunWait&) = delete;

    /// `call`'s reply. A GET that finds no answer (ApiError::withoutAnswer) is sent again after
    /// a growing pause, for as long as the outage limit allows; any other failure, and the last
    /// one of an outage, ends the wait.
    template <typename Call>
    auto fetch(Call call) -> decltype(call()) {
        for (;;) {
            try {
                auto reply = call();
                answered();
                return reply;
            } catch (const ApiError& failure) {
                rideOut(failure);
            }
        }
    }

    /// The run as a look found it: the live line shows it from now on.
    void seen(const records::Execution& run);

    /// Runs `write`, which writes whole lines, above the live line.
    void print(const std::function<void()>& write) const;

    /// Waits until the next look is due; false, without waiting, once the deadline has passed.
    bool nextLook();

    /// Looks at the run with `look`, which returns true once it found it final, until it does or
    /// the deadline passes; true when the run ended.
    bool untilFinal(const std::function<bool()>& look);

    /// Erases the live line and gives Ctrl-C back; what is printed after this is the result.
    void stop();

    /// The exit status the run's final state gives: 0, 7 or 8. A failed run's last line on the
    /// error stream says so.
    int outcome() const;

    /// Says on the error stream that velm stopped waiting and the run goes on; returns 9.
    int timedOut() const;

  private:
    void answered();
    [[noreturn]] void giveUp(const ApiError& failure) const;
    void rideOut(const ApiError& failure);
    void showLine();
    void pause(std::chrono::milliseconds wait);

    const CommandContext& context_;
    port::WaitConsole* console_;
    RunWaitLimits limits_;
    records::Execution run_;
    std::chrono::steady_clock::time_point started_;
    /// Where the live line counts the run's time from.
    std::optional<std::chrono::steady_clock::time_point> runStarted_;
    std::optional<std::chrono::steady_clock::time_point> outageStarted_;
    std::chrono::milliseconds backoff_;
    std::minstd_rand jitter_;
    /// What the live line was last given to show.
    struct ShownLine {
        std::string label;
        std::chrono::steady_clock::time_point since;
        std::optional<std::chrono::steady_clock::time_point> outage;
    };
    std::optional<ShownLine> shownLine_;
    bool lineShown_ = false;
    bool stopped_ = false;
};

}  // namespace velmora::velm::application
