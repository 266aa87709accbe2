#pragma once

#include <optional>
#include <span>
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

/// The strings joined with "," and no spaces; used for list-valued table cells.
inline std::string joinWithCommas(std::span<const std::string> values) {
    std::string joined;
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (index > 0) {
            joined += ',';
        }
        joined += values[index];
    }
    return joined;
}

/// "-" for an empty list only: a list holding one empty string is an empty cell, not a dash.
inline std::string joinedOrDash(std::span<const std::string> values) {
    return values.empty() ? "-" : joinWithCommas(values);
}

}  // namespace velmora::velm::output
