#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::velm::application {

/// "2026-12-01T10:00:00Z", with optional fractions of a second and "Z" or a "+hh:mm" offset (a
/// space in place of the "T" too), as a point in time; none for any other text.
std::optional<std::chrono::system_clock::time_point> parseTimestamp(std::string_view text);

/// A duration as a live line shows it, in whole seconds: "45s", "3m05s", "1h02m03s".
std::string elapsedText(std::chrono::steady_clock::duration elapsed);

}  // namespace velmora::velm::application
