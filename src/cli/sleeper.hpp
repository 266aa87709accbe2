#pragma once

#include <cstdint>

namespace velmora::velm::platform {

/// Blocks the calling thread for the given number of milliseconds; zero or less returns at once.
void sleepMilliseconds(std::int64_t milliseconds);

}  // namespace velmora::velm::platform
