#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "application/parsed_command.hpp"

namespace velmora::velm::application {

/// What one wait for a run may take: the user's deadline and how long a service that does not
/// answer is waited for.
struct RunWaitLimits {
    /// --wait-timeout; none waits as long as the run lasts.
    std::optional<std::chrono::seconds> deadline;
    /// VELM_FOLLOW_OUTAGE; zero ends the wait at the first failure, as any other command ends.
    std::chrono::seconds outage{300};
    /// VELM_DEBUG: each retry is written to the error stream.
    bool traceRetries = false;
};

/// "90s", "30m", "2h" or a plain number of seconds, from 1 s to 24 h; anything else is a usage
/// error that names --wait-timeout.
std::chrono::seconds parseWaitTimeout(std::string_view text);

/// A duration as parseWaitTimeout reads it, in its largest whole unit ("30m", "90s").
std::string durationText(std::chrono::seconds duration);

/// The limits of the command: --wait-timeout, VELM_FOLLOW_OUTAGE (whole seconds, 0 to 86400;
/// a usage error otherwise) and VELM_DEBUG.
RunWaitLimits runWaitLimits(const ParsedCommand& command);

/// `pipeline run` and `run logs`: --exit-status and --wait-timeout only apply with --follow, and
/// with it the limits must read as runWaitLimits reads them; checked before anything is sent.
void checkFollowOptions(const ParsedCommand& command);

/// `run wait`: the limits must read as runWaitLimits reads them.
void checkRunWaitOptions(const ParsedCommand& command);

}  // namespace velmora::velm::application
