#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/port/http_transport.hpp"
#include "application/port/list_sink.hpp"
#include "infrastructure/http/list_reply_reading.hpp"
#include "records/api_result.hpp"

namespace velmora::velm::infrastructure::http {

/// The success body as one JSON document; the empty body is null.
nlohmann::json parseJsonBody(const application::port::HttpTransportResponse& response);

/// How many elements a list reply holds, judged from its first bytes: a hint for reserving,
/// since room reserved and never filled costs address space but no memory, while growing a
/// long list by doubling holds it one and a half times over for a moment.
std::size_t estimatedListLength(const std::string& body);

/// One list element decoded: from its members as read, where the decoder reads those and the
/// element is a plain object, else from the element's tree.
template <typename Decode>
auto decodeElement(const ListElement& element, const Decode& decode) {
    if constexpr (std::is_invocable_v<const Decode&, const ListElement&>) {
        if (element.isPlainObject()) {
            return decode(element);
        }
    }
    return decode(element.tree());
}

template <typename Decode>
using DecodedRecord =
    decltype(std::declval<const Decode&>()(std::declval<const nlohmann::json&>()));

/// A list reply: every element decoded in order, with the body as received.
template <typename Decode>
auto decodeList(application::port::HttpTransportResponse response, const Decode& decode) {
    std::vector<DecodedRecord<Decode>> records;
    records.reserve(estimatedListLength(response.body));
    readListReply(response.body, [&](const ListElement& element) {
        records.push_back(decodeElement(element, decode));
    });
    return records::ApiResult<decltype(records)>{std::move(records), std::move(response.body)};
}

/// A list reply whose records go to `sink` as they are decoded (none are, when it wants none:
/// the body is then only checked). Returns the body as received.
template <typename Decode>
std::string decodeList(application::port::HttpTransportResponse response, const Decode& decode,
                       application::port::ListSink<DecodedRecord<Decode>>& sink) {
    if (sink.wantsRecords()) {
        sink.expect(estimatedListLength(response.body));
        readListReply(response.body, [&](const ListElement& element) {
            sink.take(decodeElement(element, decode));
        });
    } else {
        checkListReply(response.body);
    }
    return std::move(response.body);
}

/// The records of a list operation gathered whole from its sink form `listInto`.
template <typename Record, typename ListInto>
records::ApiResult<std::vector<Record>> wholeList(ListInto&& listInto) {
    application::port::GatheringSink<Record> gathered;
    std::string body = std::forward<ListInto>(listInto)(gathered);
    return {std::move(gathered.records), std::move(body)};
}

/// One record decoded from the top-level reply value, with the body as received.
template <typename Decode>
auto decodeRecord(application::port::HttpTransportResponse response, const Decode& decode) {
    const nlohmann::json value = parseJsonBody(response);
    return records::ApiResult<decltype(decode(value))>{decode(value), std::move(response.body)};
}

}  // namespace velmora::velm::infrastructure::http
