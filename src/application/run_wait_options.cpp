/*
 * Turns the --wait-timeout option and two environment variables into the limits of one wait,
 * reporting bad text as std::invalid_argument. The timeout's count and the outage limit go through
 * the same bounded digit parser, so a sign, a space or a fraction fails in either. The two check
 * functions run the full reading and drop its result, so a command's check and its later wait
 * follow the same rules.
 */
#include "application/run_wait_options.hpp"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace velmora::velm::application {
namespace {

constexpr std::int64_t kLongestWait = 24 * 60 * 60;
constexpr std::int64_t kLongestOutage = 24 * 60 * 60;

/// Decimal digits only, and at most `limit`; none when the text is anything else.
std::optional<std::int64_t> wholeNumber(std::string_view digits, std::int64_t limit) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        // Stopping past the limit keeps an arbitrarily long digit string from overflowing.
        value = value * 10 + (digit - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

std::chrono::seconds parseWaitTimeout(std::string_view text) {
    std::int64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 's':
                text.remove_suffix(1);
                break;
            case 'm':
                unit = 60;
                text.remove_suffix(1);
                break;
            case 'h':
                unit = 60 * 60;
                text.remove_suffix(1);
                break;
            default:
                break;
        }
    }
    const auto count = wholeNumber(text, kLongestWait);
    // The count is capped before it is multiplied, so the product is at most 86400 * 3600 and
    // cannot overflow. The cap must then be tested again with the unit applied: 25h passes as a
    // count but gives 90000 s, over 86400. A lone "m" leaves no digits and fails too.
    if (!count || *count == 0 || *count * unit > kLongestWait) {
        throw std::invalid_argument(
            "--wait-timeout must be a duration from 1s to 24h, such as 90s, 30m, 2h or 600 "
            "(seconds)");
    }
    return std::chrono::seconds(*count * unit);
}

std::string durationText(std::chrono::seconds duration) {
    const std::int64_t seconds = duration.count();
    // Zero divides evenly by both units, so the tests above zero let it fall through to "0s". 7200
    // gives "2h", 5400 gives "90m" and 90 gives "90s".
    if (seconds > 0 && seconds % 3600 == 0) {
        return std::to_string(seconds / 3600) + "h";
    }
    if (seconds > 0 && seconds % 60 == 0) {
        return std::to_string(seconds / 60) + "m";
    }
    return std::to_string(seconds) + "s";
}

RunWaitLimits runWaitLimits(const ParsedCommand& command) {
    RunWaitLimits limits;
    if (const auto text = command.option("wait-timeout")) {
        limits.deadline = parseWaitTimeout(*text);
    }
    // Unset or empty keeps the default outage limit; unlike the timeout, 0 is accepted and no unit
    // suffix is.
    if (const char* outage = std::getenv("VELM_FOLLOW_OUTAGE"); outage && *outage != '\0') {
        const auto seconds = wholeNumber(outage, kLongestOutage);
        if (!seconds) {
            throw std::invalid_argument("VELM_FOLLOW_OUTAGE must be between 0 and 86400 seconds");
        }
        limits.outage = std::chrono::seconds(*seconds);
    }
    const char* debug = std::getenv("VELM_DEBUG");
    // Only the exact text "0" switches this off, so "false" or "00" switches it on.
    limits.traceRetries = debug && *debug != '\0' && std::string_view(debug) != "0";
    return limits;
}

void checkFollowOptions(const ParsedCommand& command) {
    if (!command.hasFlag("follow")) {
        for (const char* name : {"exit-status", "wait-timeout"}) {
            if (command.hasFlag(name) || command.option(name)) {
                throw std::invalid_argument("--" + std::string(name) +
                                            " only applies with --follow");
            }
        }
    }
    if (command.hasFlag("follow")) {
        // Called for its exceptions alone.
        runWaitLimits(command);
    }
}

void checkRunWaitOptions(const ParsedCommand& command) {
    runWaitLimits(command);
}

}  // namespace velmora::velm::application
