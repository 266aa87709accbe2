#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::velm::application::port {

enum class HttpMethod { GET = 0, POST = 1, PUT = 2, PATCH = 3, DELETE = 4, HEAD = 5 };

/// A request relative to the configured service origin; `path` includes any query.
struct HttpTransportRequest {
    HttpMethod method = HttpMethod::GET;
    std::string path;
    std::map<std::string, std::string> headers;
    /// Empty means the request has no body.
    std::string body;

    bool operator==(const HttpTransportRequest&) const = default;
};

/// One field of a response's head, as received.
struct HeaderField {
    std::string name;
    std::string value;

    bool operator==(const HeaderField&) const = default;
};

/// A response's header fields in the order they arrived, a repeated field once per line.
using HeaderFields = std::vector<HeaderField>;

/// Whether two field names are the same: HTTP ignores the case of the ASCII letters in them.
inline bool sameFieldName(std::string_view left, std::string_view right) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (lower(left[i]) != lower(right[i])) return false;
    }
    return true;
}

/// The value of the field `name`, its values joined by ", " when it is repeated; nothing when
/// it is absent.
inline std::optional<std::string> headerValue(const HeaderFields& fields, std::string_view name) {
    std::optional<std::string> value;
    for (const HeaderField& field : fields) {
        if (!sameFieldName(field.name, name)) continue;
        value = value ? *value + ", " + field.value : field.value;
    }
    return value;
}

struct HttpTransportResponse {
    /// 0 when the exchange itself failed (resolution, connection, TLS, I/O).
    int statusCode = 0;
    /// The status line's reason phrase, as the server wrote it.
    std::string reason;
    /// The status line's protocol version as received ("HTTP/1.1", "HTTP/1.0").
    std::string version = "HTTP/1.1";
    HeaderFields headers;
    /// Decoded body, exactly as received.
    std::string body;
    /// Set when the client's own deadline ended the request, so callers can tell a local
    /// timeout from a server that answered 408.
    bool timedOut = false;
    /// Why no answer came, in words for people ("connection refused by 127.0.0.1:8443", "no
    /// answer within 30 seconds"); empty when the server answered.
    std::string failure;

    bool operator==(const HttpTransportResponse&) const = default;
};

/// `message` followed by " (failure)" when there is a failure to tell.
inline std::string withFailure(std::string message, const std::string& failure) {
    return failure.empty() ? message : message + " (" + failure + ")";
}

inline std::string withFailure(std::string message, const HttpTransportResponse& response) {
    return withFailure(std::move(message), response.failure);
}

/// One synchronous exchange with the service. Every HTTP status, failures included, comes back
/// as a response; only a malformed request or a failure to start the HTTP library throws.
class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    virtual HttpTransportResponse send(const HttpTransportRequest& request) = 0;
};

}  // namespace velmora::velm::application::port
