#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "application/port/api_error.hpp"
#include "application/port/http_transport.hpp"

namespace velmora::velm::infrastructure::http {

namespace port = application::port;

/// Where an operation goes: its method, and its path with a "{}" slot for each identifier.
struct Route {
    port::HttpMethod method;
    std::string_view path;
};

using Identifiers = std::initializer_list<std::string_view>;

/// The message of a failed reply: the body's "message", "error" or "detail" string, else the
/// first of its "errors" if that is a string, else "Velmora API returned HTTP <status>".
std::string failedReplyMessage(int httpStatus, const std::string& body);

/// The one way the gateway's operations reach the service.
class ServiceCalls {
  public:
    /// Raises "HTTP transport is required" (invalid argument) for a null transport.
    explicit ServiceCalls(std::unique_ptr<port::HttpTransport> transport);

    /// One exchange on `route`. Each slot takes the next identifier, path-encoded; an empty
    /// identifier raises "Velmora resource identifier cannot be empty" before anything is sent,
    /// and a count that does not match the slots is a programming error. `query` ("?k=v...",
    /// see buildQuery) follows the path as it is. Raises ApiError as `execute` does.
    port::HttpTransportResponse send(const Route& route, Identifiers identifiers = {},
                                     std::string_view body = {}, std::string_view query = {});

    /// Sends one request with "Accept" (and "Content-Type" when there is a body) set to JSON
    /// unless `headers` sets them, and raises ApiError for any status outside 200-299.
    port::HttpTransportResponse execute(port::HttpMethod method, const std::string& path,
                                        std::string_view body,
                                        std::map<std::string, std::string> headers = {});

    /// As `execute`, but the answer comes back whatever its status, with the ApiError that
    /// `execute` would raise for it.
    port::HttpTransportResponse exchange(port::HttpMethod method, const std::string& path,
                                         std::string_view body,
                                         std::map<std::string, std::string> headers);
    static std::optional<application::ApiError> failureOf(
        const port::HttpTransportResponse& response);

  private:
    std::unique_ptr<port::HttpTransport> transport_;
};

}  // namespace velmora::velm::infrastructure::http
