#include <zephrin/codec.hpp>

#include <stdexcept>

namespace zephrin {
namespace {

HeaderFields headerFields(const ResponseHead& head, std::string_view text) {
    HeaderFields headers;
    headers.reserve(head.fields.size());
    for (const HeaderSpan& field : head.fields) {
        headers.add(std::string(field.name.in(text)), fieldValueOf(field, text));
    }
    return headers;
}

HttpResponse responseOf(const ResponseHead& head, std::string_view text, std::string body) {
    HttpResponse response(head.status, std::string(head.reason.in(text)), headerFields(head, text),
                          std::move(body));
    if (head.minorVersion == '0') response.version = "HTTP/1.0";
    return response;
}

/// Scans `text` as one whole response, ended by the peer's close.
void scanWhole(std::string_view text, RequestMethod method, ResponseScanState& scan) {
    ResponseFraming framing;
    switch (scanResponse(text, method, true, framing, scan)) {
        case ResponseCompleteness::Malformed:
            throw *framing.malformation;
        case ResponseCompleteness::Incomplete:
            throw MalformedResponse("incomplete response");
        case ResponseCompleteness::Complete:
            break;
    }
    // A response that ends at byte 120 of a 125-byte text is refused rather than cut short.
    if (framing.messageLength != text.size()) {
        throw MalformedResponse("bytes after the end of the response");
    }
}

}  // namespace

HttpResponse parseResponse(std::string&& message, const ResponseScanState& scan) {
    using Phase = ResponseScanState::Phase;
    const bool complete = scan.phase_ == Phase::Complete || scan.phase_ == Phase::UntilClose;
    const ResponseHead& head = scan.head_.head();
    if (!complete || message.size() != scan.messageLength_ || message.size() < head.length) {
        throw std::logic_error("parseResponse: the scan does not describe this message");
    }
    // The head is read before the body takes over the message's storage.
    HttpResponse response = responseOf(head, message, std::string());

    // The body is cut out of the message's own storage: a large reply is never copied here.
    switch (head.framing) {
        case BodyFraming::None:
            message.clear();
            break;
        case BodyFraming::ContentLength:
        case BodyFraming::UntilClose:
            message.erase(0, head.length);
            break;
        case BodyFraming::Chunked:
            if (scan.chunks_.keptEveryChunk()) {
                decodeChunksInPlace(message, scan.chunks_.chunks());
            } else {
                decodeChunkedInPlace(message, head.length);
            }
            break;
    }
    response.rawBody = std::move(message);
    return response;
}

HttpResponse parseResponse(std::string_view text, RequestMethod method) {
    ResponseScanState scan;
    scanWhole(text, method, scan);
    const ResponseHead& head = scan.head_.head();
    if (head.framing == BodyFraming::Chunked) return parseResponse(std::string(text), scan);
    // The head is read where it lies; only the body is copied.
    std::string body =
        head.framing == BodyFraming::None ? std::string() : std::string(text.substr(head.length));
    return responseOf(head, text, std::move(body));
}

HttpResponse parseResponse(std::string&& message, RequestMethod method) {
    ResponseScanState scan;
    scanWhole(message, method, scan);
    return parseResponse(std::move(message), scan);
}

}  // namespace zephrin
