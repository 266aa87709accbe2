#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/port/http_transport.hpp"
#include "records/api_result.hpp"

namespace velmora::velm::infrastructure::http {

/// Replies nested deeper than this are refused: copying or printing such values recurses once
/// per level and could exhaust the stack.
inline constexpr std::size_t kMaxReplyNesting = 512;

/// The message of a failed reply: the body's "message", "error" or "detail" string, else the
/// first of its "errors" if that is a string, else "Velmora API returned HTTP <status>".
std::string failedReplyMessage(int httpStatus, const std::string& body);

/// The success body as one JSON document; the empty body is null.
nlohmann::json parseJsonBody(const application::port::HttpTransportResponse& response);

/// Raises unless `value` is an array (list replies have no envelope).
void requireArrayReply(const nlohmann::json& value);

/// A list reply: every element decoded in order, with the body as received.
template <typename Decode>
auto decodeList(const application::port::HttpTransportResponse& response, Decode decode) {
    const nlohmann::json value = parseJsonBody(response);
    requireArrayReply(value);
    std::vector<decltype(decode(value))> records;
    records.reserve(value.size());
    for (const auto& element : value) {
        records.push_back(decode(element));
    }
    return records::ApiResult<decltype(records)>{std::move(records), response.body};
}

/// One record decoded from the top-level reply value, with the body as received.
template <typename Decode>
auto decodeRecord(const application::port::HttpTransportResponse& response, Decode decode) {
    const nlohmann::json value = parseJsonBody(response);
    return records::ApiResult<decltype(decode(value))>{decode(value), response.body};
}

}  // namespace velmora::velm::infrastructure::http
