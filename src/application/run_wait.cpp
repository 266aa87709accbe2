#include "application/run_wait.hpp"

#include <algorithm>
#include <array>

#include "application/port/wait_console.hpp"
#include "application/run_log_follower.hpp"
#include "application/time_text.hpp"

namespace velmora::velm::application {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

constexpr milliseconds kFirstBackoff{1000};
constexpr milliseconds kLongestBackoff{30000};

/// Thrown from a pause that reached the deadline; untilFinal turns it into its answer.
struct DeadlinePassed {};

/// A spinner that turns once a second, what the run is and how long it has taken, and how long
/// the service has not answered during an outage.
std::string runLineText(const std::string& label, steady_clock::duration elapsed,
                        std::optional<steady_clock::duration> outage,
                        steady_clock::time_point now) {
    static constexpr std::array<char, 4> kSpinner = {'|', '/', '-', '\\'};
    const auto ticks = std::chrono::duration_cast<seconds>(now.time_since_epoch()).count();
    std::string text(1, kSpinner[static_cast<std::size_t>(ticks % 4)]);
    text += ' ' + label + ' ' + elapsedText(elapsed);
    if (outage) {
        text += " (no answer for " + elapsedText(*outage) + ")";
    }
    return text;
}

std::chrono::system_clock::time_point wallTime(const ApplicationDependencies& dependencies) {
    return dependencies.wallClock ? dependencies.wallClock() : std::chrono::system_clock::now();
}

std::string wholeSeconds(steady_clock::duration duration) {
    return std::to_string(std::chrono::duration_cast<seconds>(duration).count()) + " s";
}

}  // namespace

RunWait::RunWait(const CommandContext& context, const records::Execution& run)
    : context_(context),
      console_(context.dependencies.waitConsole.get()),
      limits_(runWaitLimits(context.command)),
      run_(run),
      started_(context.now()),
      backoff_(kFirstBackoff),
      jitter_(std::random_device{}()) {
    if (console_ != nullptr) {
        console_->interruptWith("velm: stopped following run " + run_.id +
                                "; it goes on (velm run cancel " + run_.id + " stops it)");
        lineShown_ = !context_.writer.isJson() && console_->canShowLine();
    }
    seen(run);
}

RunWait::~RunWait() {
    stop();
}

void RunWait::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    if (console_ != nullptr) {
        if (lineShown_) {
            console_->clearLine();
        }
        console_->restoreInterrupt();
    }
}

void RunWait::seen(const records::Execution& run) {
    run_ = run;
    // The run's own start, taken over to the steady clock once; a start in the future (the
    // two clocks disagree) or none counts from the first look instead.
    if (!runStarted_) {
        if (const auto start = parseTimestamp(run.startedAt)) {
            const auto sinceStart = wallTime(context_.dependencies) - *start;
            if (sinceStart >= std::chrono::system_clock::duration::zero()) {
                runStarted_ =
                    context_.now() - std::chrono::duration_cast<steady_clock::duration>(sinceStart);
            }
        }
    }
    showLine();
}

void RunWait::showLine() {
    if (!lineShown_ || stopped_) {
        return;
    }
    // The console draws the line on a thread of its own, so the text is made from a copy of
    // what the line shows, never from this object's members.
    std::string label = run_.pipelineName.empty() ? run_.pipelineId : run_.pipelineName;
    if (run_.executionNumber) {
        label += " #" + std::to_string(*run_.executionNumber);
    }
    label += ' ' + run_.status;
    const auto since = runStarted_.value_or(started_);
    // A look that changed nothing the line shows leaves it to the console's own redraws.
    if (shownLine_ && shownLine_->label == label && shownLine_->since == since &&
        shownLine_->outage == outageStarted_) {
        return;
    }
    shownLine_ = ShownLine{label, since, outageStarted_};
    console_->showLine(
        [label = std::move(label), since, outage = outageStarted_](steady_clock::time_point now) {
            return runLineText(label, now - since,
                               outage ? std::optional(now - *outage) : std::nullopt, now);
        });
}

void RunWait::print(const std::function<void()>& write) const {
    if (console_ != nullptr && !stopped_) {
        console_->writeAbove(write);
    } else {
        write();
    }
}

void RunWait::pause(milliseconds wait) {
    if (limits_.deadline) {
        const auto left = started_ + *limits_.deadline - context_.now();
        if (left <= steady_clock::duration::zero()) {
            throw DeadlinePassed{};
        }
        wait = std::min(wait, std::chrono::ceil<milliseconds>(left));
    }
    context_.dependencies.sleeper(wait.count());
}

bool RunWait::nextLook() {
    try {
        pause(milliseconds(kRunPollIntervalMilliseconds));
        return true;
    } catch (const DeadlinePassed&) {
        return false;
    }
}

bool RunWait::untilFinal(const std::function<bool()>& look) {
    try {
        while (!look()) {
            if (!nextLook()) {
                return false;
            }
        }
        return true;
    } catch (const DeadlinePassed&) {
        return false;
    }
}

void RunWait::answered() {
    if (outageStarted_) {
        outageStarted_.reset();
        showLine();
    }
    backoff_ = kFirstBackoff;
}

void RunWait::giveUp(const ApiError& failure) const {
    throw ApiError(std::string(failure.what()) + " (gave up following after " +
                       wholeSeconds(context_.now() - *outageStarted_) + " without an answer)",
                   failure.httpStatus(), failure.responseBody());
}

void RunWait::rideOut(const ApiError& failure) {
    if (!failure.withoutAnswer() || limits_.outage == seconds::zero()) {
        throw;
    }
    const auto now = context_.now();
    if (!outageStarted_) {
        outageStarted_ = now;
        showLine();
    }
    const auto left = *outageStarted_ + limits_.outage - now;
    if (left <= steady_clock::duration::zero()) {
        giveUp(failure);
    }
    // Half the backoff plus a random part of the other half, so that many followers cut off by
    // one outage do not all come back in the same instant.
    const milliseconds half = backoff_ / 2;
    std::uniform_int_distribution<std::int64_t> share(0, half.count());
    const milliseconds wait =
        std::min(half + milliseconds(share(jitter_)), std::chrono::ceil<milliseconds>(left));
    backoff_ = std::min(backoff_ * 2, kLongestBackoff);
    if (limits_.traceRetries) {
        print([&] {
            context_.streams.err << "velm debug: no answer while following run " << run_.id << " ("
                                 << failure.what() << "); trying again in " << wait.count()
                                 << " ms, " << wholeSeconds(now - *outageStarted_)
                                 << " into the outage, giving up after "
                                 << wholeSeconds(limits_.outage) << "\n";
        });
    }
    pause(wait);
}

int RunWait::outcome() const {
    const std::string& status = run_.status;
    if (status == "FAILED") {
        std::string line = "velm: run " + run_.id + " FAILED";
        if (!run_.errorMessage.empty()) {
            line += ": " + run_.errorMessage;
        }
        context_.streams.err << line << " (velm run reports " << run_.id
                             << " shows its test reports)\n";
        return kRunFailedExitStatus;
    }
    if (status == "CANCELLED" || status == "CANCELED" || status == "STOPPED") {
        return kRunCancelledExitStatus;
    }
    return 0;
}

int RunWait::timedOut() const {
    context_.streams.err << "velm: run " << run_.id << " is still "
                         << (run_.status.empty() ? "going" : run_.status) << " after "
                         << durationText(*limits_.deadline) << "; it goes on (velm run cancel "
                         << run_.id << " stops it)\n";
    return kWaitTimedOutExitStatus;
}

}  // namespace velmora::velm::application
