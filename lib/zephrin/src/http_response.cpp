#include <zephrin/content_decoding.hpp>
#include <zephrin/http_response.hpp>

#include "http_head.hpp"

namespace zephrin {

HttpResponse::HttpResponse(std::int32_t statusCode, std::string statusMessage, HeaderFields headers,
                           std::string rawBody)
    : statusCode(statusCode),
      statusMessage(std::move(statusMessage)),
      headers(std::move(headers)),
      rawBody(std::move(rawBody)) {
    contentEncoding = detectContentEncoding(getHeader("content-encoding"));
}

HttpResponse HttpResponse::failure(std::string message, std::int32_t statusCode) {
    HttpResponse response(statusCode, std::move(message), {}, {});
    response.outcome = Outcome::Failed;
    response.cause = FailureCause::Other;
    return response;
}

HttpResponse HttpResponse::failure(std::string message, FailureCause cause, std::string reason) {
    HttpResponse response = failure(std::move(message));
    response.cause = cause;
    response.failureReason = std::move(reason);
    return response;
}

HttpResponse HttpResponse::timeout(std::int32_t timeoutMs) {
    HttpResponse response(408, kRequestTimeoutMessage, {},
                          "Request timed out after " + std::to_string(timeoutMs) + " ms");
    response.outcome = Outcome::TimedOut;
    return response;
}

std::string HttpResponse::getHeader(std::string_view name) const {
    return headers.get(name).value_or(std::string());
}

std::uint64_t HttpResponse::contentLength() const {
    const std::string value = getHeader("content-length");
    if (!value.empty()) {
        if (const auto length = detail::parseDecimalSize(value)) return *length;
    }
    return rawBody.size();
}

std::string HttpResponse::contentType() const {
    return getHeader("content-type");
}

const std::string& HttpResponse::body() const {
    if (contentEncoding == ContentEncoding::None) return rawBody;
    if (!decoded) {
        try {
            decodedBody = contentEncoding == ContentEncoding::Gzip ? decodeGzip(rawBody)
                                                                   : decodeDeflate(rawBody);
        } catch (...) {
            // A body that cannot be decoded is handed over as received.
            decodedBody = rawBody;
        }
        decoded = true;
    }
    return decodedBody;
}

std::string HttpResponse::takeBody() && {
    if (contentEncoding == ContentEncoding::None) return std::move(rawBody);
    body();
    rawBody = std::string();
    return std::move(decodedBody);
}

ContentEncoding detectContentEncoding(std::string_view headerValue) {
    const std::string lowered = toLowerAscii(headerValue);
    const std::size_t gzip = lowered.find("gzip");
    const std::size_t deflate = lowered.find("deflate");
    if (gzip == std::string::npos && deflate == std::string::npos) return ContentEncoding::None;
    return gzip < deflate ? ContentEncoding::Gzip : ContentEncoding::Deflate;
}

}  // namespace zephrin
