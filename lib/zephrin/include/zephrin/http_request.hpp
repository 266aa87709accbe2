#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <zephrin/headers.hpp>
#include <zephrin/logger.hpp>
#include <zephrin/proxy.hpp>
#include <zephrin/request_method.hpp>

namespace zephrin {

/// One request, copied into each attempt the engine makes (redirects included).
struct HttpRequest {
    /// Normalises and parses `url`; throws std::runtime_error "Invalid URL format: <url>" when it
    /// does not parse and std::out_of_range when the port has too many digits.
    HttpRequest(RequestMethod method, std::string url);

    RequestMethod method;
    std::string url;  ///< normalised absolute URL
    HeaderMap headers;
    std::string body;
    std::int32_t timeoutMs = 30000;
    bool followRedirects = true;
    std::int32_t maxRedirects = 5;
    std::shared_ptr<LoggerAdapter> logger;
    bool logRequest = false;
    bool logResponse = false;
    std::string host;  ///< as written in the URL, without the port
    std::int32_t port = 80;
    std::string path = "/";  ///< path and query
    bool secure = false;
    std::optional<HttpProxy> proxy;  ///< none: straight to the origin
};

}  // namespace zephrin
