#pragma once

#include <optional>
#include <string>

namespace velmora::velm::output {

/// A table cell for a flag.
inline std::string yesNo(bool value) {
    return value ? "yes" : "no";
}

/// A table cell for text the service may leave empty or absent: "-" keeps the columns readable.
inline std::string orDash(const std::string& value) {
    return value.empty() ? "-" : value;
}

inline std::string orDash(const std::optional<std::string>& value) {
    return value ? orDash(*value) : "-";
}

}  // namespace velmora::velm::output
