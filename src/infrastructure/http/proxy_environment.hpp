#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmora::velm::infrastructure::http {

/// Reads one environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

/// The process environment.
EnvironmentLookup processEnvironment();

/// The proxy chosen for one origin, and why (for the debug trace).
struct ProxyChoice {
    std::string variable;  ///< the variable it came from, e.g. "https_proxy"
    std::string host;
    std::int32_t port = 80;
    bool hasCredentials = false;
    std::string user;
    std::string password;  ///< a secret: sent to the proxy only, never shown

    /// "host:port", never the credentials.
    std::string address() const;
};

/// The proxy for requests to `scheme`://`host`:`port` under the usual variables: for https,
/// https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY; for http, http_proxy (the upper-case form
/// can be set from a request header by a web server, so it is ignored), all_proxy, ALL_PROXY.
/// Empty values count as unset. no_proxy (else NO_PROXY) lists hosts reached directly: "*",
/// names with their subdomains, IP literals, CIDR blocks, each optionally with ":port".
/// Nothing means a direct connection. Throws std::invalid_argument naming the variable when a
/// value uses a scheme other than http:// or cannot be read; the message never holds the value.
std::optional<ProxyChoice> chooseProxy(const std::string& scheme, const std::string& host,
                                       std::int32_t port, const EnvironmentLookup& environment);

/// Whether the no_proxy list `entries` sends `host`:`port` direct.
bool bypassesProxy(const std::string& entries, const std::string& host, std::int32_t port);

/// The Proxy-Authorization value for the choice's credentials: "Basic " and base64 of
/// "user:password".
std::string basicAuthorization(const ProxyChoice& choice);

}  // namespace velmora::velm::infrastructure::http
