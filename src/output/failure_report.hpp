#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace velmora::velm::output {

inline constexpr std::string_view invalidArgumentCode = "INVALID_ARGUMENT";
inline constexpr std::string_view internalErrorCode = "INTERNAL_ERROR";

inline constexpr int internalErrorExitStatus = 1;
inline constexpr int usageExitStatus = 2;

/// Reports one failure on `err`: "velm: <message>" as text, or in JSON mode one compact object
/// with "code", "httpStatus" (null without a status) and "message". The message is printed as
/// carried; nothing else is added.
void writeFailureReport(std::ostream& err, bool json, std::string_view code,
                        std::string_view message, std::optional<int> httpStatus = std::nullopt);

}  // namespace velmora::velm::output
