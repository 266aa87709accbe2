#pragma once

#include <cstdint>
#include <string>

#include <zephrin/headers.hpp>

namespace zephrin {

enum class ContentEncoding : int { None = 0, Gzip = 1, Deflate = 2 };

/// How a request ended: with a server's answer, with a failure of the library (the status
/// message says why), or with the request's own deadline passing.
enum class Outcome : int { Answered = 0, Failed = 1, TimedOut = 2 };

/// Why a request failed, for callers that explain failures to people. `Other` covers the
/// failures of the library itself (limits, queue overflow, policy denials).
enum class FailureCause : int {
    None = 0,
    NameNotFound = 1,
    ConnectionRefused = 2,
    ConnectFailed = 3,
    TlsHandshakeFailed = 4,
    ConnectionClosed = 5,
    MalformedResponse = 6,
    ProxyRefused = 7,
    Other = 8,
};

/// The status message of the response that reports a passed deadline.
inline constexpr const char* kRequestTimeoutMessage = "Request Timeout";

/// One response. Library failures are responses with status 0 whose message is the error text;
/// `outcome` tells them, and a passed deadline, from a server's answer.
///
/// body() decodes gzip and deflate lazily and caches the result, so it must not be called on
/// the same object from two threads at once.
struct HttpResponse {
    HttpResponse() = default;
    /// Detects the content encoding from the "content-encoding" header.
    HttpResponse(std::int32_t statusCode, std::string statusMessage, HeaderFields headers,
                 std::string rawBody);

    /// A failure response: outcome Failed, cause Other, no headers, no body.
    static HttpResponse failure(std::string message, std::int32_t statusCode = 0);
    /// A failure response with its cause and the reason in words ("connection refused by
    /// 127.0.0.1:8443"); status 0.
    static HttpResponse failure(std::string message, FailureCause cause, std::string reason);
    /// A passed deadline: outcome TimedOut, status 408, kRequestTimeoutMessage, no headers and
    /// the body "Request timed out after <timeoutMs> ms".
    static HttpResponse timeout(std::int32_t timeoutMs);

    /// The value of the header named `name` ignoring ASCII case (see HeaderFields::get), or "".
    std::string getHeader(std::string_view name) const;
    /// The "content-length" header as a number, or the raw body's size when it is absent,
    /// empty or not a number.
    std::uint64_t contentLength() const;
    std::string contentType() const;
    /// The decoded body; the raw bytes when the body is not encoded, or when it is corrupt or
    /// expands beyond the decoding bound.
    const std::string& body() const;
    /// body() moved out, for a caller done with the response: a large body is not copied.
    std::string takeBody() &&;

    std::int32_t statusCode = 0;
    std::string statusMessage;
    /// The status line's protocol version as received: "HTTP/1.1" or "HTTP/1.0".
    std::string version = "HTTP/1.1";
    HeaderFields headers;
    std::string rawBody;  ///< as received, after de-chunking
    mutable std::string decodedBody;
    mutable bool decoded = false;
    ContentEncoding contentEncoding = ContentEncoding::None;
    Outcome outcome = Outcome::Answered;
    FailureCause cause = FailureCause::None;  ///< set when outcome is Failed
    /// The failure in words for people, lower case, no final period; empty for the library's
    /// own failures, whose status message says it all.
    std::string failureReason;
};

/// The encoding named first in a content-encoding value, lower-cased ("gzip" or "deflate").
ContentEncoding detectContentEncoding(std::string_view headerValue);

}  // namespace zephrin
