#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace velmora::velm::infrastructure::http {

/// How long a "Retry-After" value asks a client to wait, seen at `now`: a count of whole
/// seconds (saturating rather than overflowing), or an HTTP date in any of its three forms
/// (a date already past asks for no wait). Anything else, a negative or empty count included,
/// asks for nothing.
std::optional<std::chrono::seconds> retryAfterDelay(std::string_view value,
                                                    std::chrono::system_clock::time_point now);

}  // namespace velmora::velm::infrastructure::http
