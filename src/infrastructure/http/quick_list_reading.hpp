#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::velm::infrastructure::http {

/// What the quick reading of a list did: whether it read the whole list, how many elements it
/// handed over, and the exception `onElement` raised, if any.
struct QuickReading {
    bool whole = false;
    std::size_t handedOver = 0;
    std::exception_ptr rejection;
};

/// Reads a list reply the quick way (forEachPlainArrayElement) if the syntax check passes it:
/// for a long one, the check runs on a thread of its own beside the reading. Where the check does
/// not pass it, the reading stops where the check did, for the JSON library to decide the rest
/// and word the failure. A rejection is raised from here only once the whole body is known to be
/// valid JSON, since invalid JSON anywhere is the failure to report first.
QuickReading readPlainly(std::string_view body,
                         const std::function<void(const nlohmann::json&)>& onElement,
                         std::size_t maxNesting);

}  // namespace velmora::velm::infrastructure::http
