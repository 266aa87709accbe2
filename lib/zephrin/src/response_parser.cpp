#include <zephrin/codec.hpp>

#include "http_head.hpp"

namespace zephrin {

HttpResponse parseResponse(std::string_view text) {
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

    const std::string_view received = text.substr(headLength + 4);
    const std::optional<std::string> transferEncoding = findHeader(headers, "Transfer-Encoding");
    const bool chunked =
        transferEncoding && toLowerAscii(*transferEncoding).find("chunked") != std::string::npos;
    std::string body = chunked ? decodeChunked(received) : std::string(received);
    return HttpResponse(status.code, std::move(status.message), std::move(headers),
                        std::move(body));
}

}  // namespace zephrin
