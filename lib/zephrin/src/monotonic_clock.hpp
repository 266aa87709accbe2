#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace zephrin::detail {

/// Nanoseconds on the monotonic clock: the engine's time base for deadlines and idle times.
inline std::int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Whole milliseconds from now until `when` (rounded up, so a wait ends at or after it), for
/// the platform's waits; 0 once it has passed.
inline int millisecondsUntil(std::int64_t when) {
    const std::int64_t left = (when - monotonicNanos() + 999999) / 1000000;
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

}  // namespace zephrin::detail
