#pragma once

#include <string>

#include <zephrin/http_request.hpp>
#include <zephrin/http_response.hpp>

namespace zephrin {

/// Whether a header's value is a credential that dumps must not show: "Authorization",
/// "Proxy-Authorization" (any case) and every name containing "token" (any case).
bool isSecretHeader(const std::string& name);

/// "HTTP Request: METHOD URL[ Headers: n=v, ...][ Body: <first 100 bytes>[...]]" with secret
/// header values written as "***". Throws the unresolved-placeholder error for a URL that still
/// holds a route template.
std::string requestDump(const HttpRequest& request);

/// "HTTP Response: CODE MESSAGE Content-Length: N[ Content-Type: T][ Body: <first 1000
/// bytes of the decoded body>[...]]".
std::string responseDump(const HttpResponse& response);

/// Writes requestDump to the request's logger (info); nothing without a logger.
void logRequestDump(const HttpRequest& request);
/// Writes responseDump to the request's logger: info for 2xx, warn otherwise; nothing without a
/// logger.
void logResponseDump(const HttpRequest& request, const HttpResponse& response);

}  // namespace zephrin
