#pragma once

#include <zephrin/http_request.hpp>
#include <zephrin/http_response.hpp>

namespace zephrin {

/// The request that follows `response` (a 3xx with a non-empty "location") to `redirected`.
///
/// An absolute "http://" or "https://" location is taken as it is; anything else is joined to
/// the redirected request's origin root. 301, 302 and 303 turn every method but HEAD into GET;
/// 307 and 308 keep it. Headers are copied except Host, Connection and Content-Length; when the
/// origin (scheme, host ignoring case, port) changes, credentials stay behind: Authorization,
/// Proxy-Authorization, Cookie and every header whose name contains "token". The body goes
/// along unless the new method is GET or HEAD. Throws the URL parser's error for an unusable
/// target.
HttpRequest buildFollowUpRequest(const HttpRequest& redirected, const HttpResponse& response);

/// Whether `response` to `request`, on attempt `redirectCount`, is to be followed.
bool shouldFollowRedirect(const HttpRequest& request, const HttpResponse& response,
                          std::int32_t redirectCount);

}  // namespace zephrin
