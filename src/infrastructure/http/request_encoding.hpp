#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace velmora::velm::infrastructure::http {

/// Percent-encodes every byte except ASCII letters, digits and "-._~", so an identifier can
/// never add a path segment, a query or a fragment.
std::string encodeComponent(std::string_view text);

/// encodeComponent, except that a segment of only "." or ".." is sent as "%2E" or "%2E%2E":
/// left as it is, a proxy or server would resolve it and address a different resource.
std::string encodePathSegment(std::string_view identifier);

/// A query string "?k=v&k=v" with every value encoded; keys are written literally.
std::string buildQuery(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

/// Compact JSON, object keys in ascending byte order, non-ASCII as UTF-8. Text that is not valid
/// UTF-8 fails here (invalid argument), before anything is sent.
std::string serializeBody(const nlohmann::json& body);

/// The text as a JSON string, or null when it is empty.
nlohmann::json textOrNull(const std::string& text);

}  // namespace velmora::velm::infrastructure::http
