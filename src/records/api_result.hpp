#pragma once

#include <string>

namespace velmora::velm::records {

/// A decoded reply together with its body exactly as received, which JSON output prints unchanged.
template <typename T>
struct ApiResult {
    T value;
    std::string rawJson;

    bool operator==(const ApiResult&) const = default;
};

}  // namespace velmora::velm::records
