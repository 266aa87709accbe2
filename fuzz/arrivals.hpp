#pragma once

// Helpers of the fuzz targets that feed a buffer to an incremental reader as it would arrive.

#include <algorithm>
#include <cstddef>
#include <string_view>

inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

/// Calls visit(prefix) for the prefixes of `buffer` as they grow by `step` bytes at a time,
/// from the empty one to the whole buffer.
template <typename Visit>
void forEachArrival(std::string_view buffer, std::size_t step, Visit&& visit) {
    for (std::size_t length = 0;; length = std::min(buffer.size(), length + step)) {
        visit(buffer.substr(0, length));
        if (length == buffer.size()) return;
    }
}
