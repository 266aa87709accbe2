#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/port/http_transport.hpp"
#include "infrastructure/http/service_calls.hpp"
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

/// Reads a list reply in one pass without building the whole document: each element of the
/// top-level array is built alone, handed to `onElement` and dropped. Fails as parsing the
/// whole body first would: too deep a nesting, then invalid JSON, then a reply that is not an
/// array, then the first exception `onElement` raised (no element is handed over after it).
void forEachListElement(const std::string& body,
                        const std::function<void(const nlohmann::json&)>& onElement);

/// Checks a list reply that is only to be printed as forEachListElement would, failing as it
/// does, but without building any element: one quick pass over the bytes when all is well.
void checkListReply(const std::string& body);

/// How many elements a list reply holds, judged from its first bytes: a hint for reserving,
/// since room reserved and never filled costs address space but no memory, while growing a
/// long list by doubling holds it one and a half times over for a moment.
std::size_t estimatedListLength(const std::string& body);

/// A list reply: every element decoded in order, with the body as received.
template <typename Decode>
auto decodeList(application::port::HttpTransportResponse response, Decode decode) {
    std::vector<decltype(decode(std::declval<const nlohmann::json&>()))> records;
    records.reserve(estimatedListLength(response.body));
    forEachListElement(response.body,
                       [&](const nlohmann::json& element) { records.push_back(decode(element)); });
    return records::ApiResult<decltype(records)>{std::move(records), std::move(response.body)};
}

/// As above for a reply of the gateway's own, whose records may be wanted one by one by the sink
/// set when it was sent: then each goes there as it is decoded and the list comes back empty
/// (with no decoding at all when the sink wants no records: the body is only checked).
template <typename Decode>
auto decodeList(ServiceReply reply, Decode decode) {
    port::ListRecordSink* const sink = reply.listRecordSink;
    if (sink == nullptr) {
        return decodeList(static_cast<application::port::HttpTransportResponse&&>(reply), decode);
    }
    if (sink->wantsRecords()) {
        forEachListElement(reply.body,
                           [&](const nlohmann::json& element) { sink->take(decode(element)); });
    } else {
        checkListReply(reply.body);
    }
    using Records = std::vector<decltype(decode(std::declval<const nlohmann::json&>()))>;
    return records::ApiResult<Records>{Records{}, std::move(reply.body)};
}

/// One record decoded from the top-level reply value, with the body as received.
template <typename Decode>
auto decodeRecord(application::port::HttpTransportResponse response, Decode decode) {
    const nlohmann::json value = parseJsonBody(response);
    return records::ApiResult<decltype(decode(value))>{decode(value), std::move(response.body)};
}

}  // namespace velmora::velm::infrastructure::http
