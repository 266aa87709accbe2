#pragma once

#include <chrono>
#include <cstdint>

namespace zephrin::detail {

/// Nanoseconds on the monotonic clock: the engine's time base for deadlines and idle times.
inline std::int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace zephrin::detail
