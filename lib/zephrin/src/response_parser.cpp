#include <zephrin/codec.hpp>

#include "http_head.hpp"

namespace zephrin {

HttpResponse parseResponse(std::string_view text) {
    return parseResponse(std::string(text));
}

HttpResponse parseResponse(std::string&& message) {
    const std::string_view text(message);
    if (text.empty()) return HttpResponse::failure("Empty response");
    const std::size_t headLength = text.find("\r\n\r\n");
    if (headLength == std::string_view::npos)
        return HttpResponse::failure("Invalid response format");

    const std::string_view head = text.substr(0, headLength);
    detail::StatusLine status = detail::parseStatusLine(detail::firstLine(head));

    HeaderMap headers;
    detail::forEachHeaderLine(head, [&headers](std::string_view name, std::string_view value) {
        headers.insert_or_assign(std::string(name), std::string(value));
    });

    // The body is cut out of the message's own storage: a large reply is never copied here.
    const std::size_t bodyBegin = headLength + 4;
    const std::optional<std::string> transferEncoding = findHeader(headers, "Transfer-Encoding");
    const bool chunked =
        transferEncoding && toLowerAscii(*transferEncoding).find("chunked") != std::string::npos;
    if (chunked) message.resize(detail::compactChunks(message, bodyBegin));
    message.erase(0, bodyBegin);
    return HttpResponse(status.code, std::move(status.message), std::move(headers),
                        std::move(message));
}

}  // namespace zephrin
