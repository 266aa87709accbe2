#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "application/port/http_transport.hpp"
#include "config/client_config.hpp"
#include "infrastructure/http/proxy_environment.hpp"

namespace zephrin {
class ZephrinConfig;
}  // namespace zephrin

namespace velmora::velm::infrastructure::http {

/// The client name sent as "User-Agent" with every request.
inline constexpr const char* kUserAgent = "Velm/" VELM_VERSION;

/// Whether VELM_DEBUG asks for the network trace: set to anything but empty or "0".
bool debugRequested(const EnvironmentLookup& environment);

/// The library configuration for one invocation: silent, the default TLS context, the
/// configured timeout, no redirects, the identity and credential headers, and the proxy that
/// `environment` names for the server's origin; when VELM_DEBUG asks for it, a trace of the
/// exchange written to `diagnostics`, which must outlive the configuration. Throws
/// std::invalid_argument when the timeout does not fit the library or a proxy variable is
/// unusable, and the TLS context's std::runtime_error.
std::shared_ptr<zephrin::ZephrinConfig> makeZephrinConfig(
    const velm::config::ClientConfig& config, std::ostream& diagnostics,
    const EnvironmentLookup& environment = processEnvironment());

/// HttpTransport over the Zephrin library: server-relative requests on the configured origin.
class ZephrinHttpTransport : public application::port::HttpTransport {
  public:
    /// Builds the configuration and the client facade; starts nothing and sends nothing.
    /// The VELM_DEBUG trace goes to `diagnostics`, which must outlive the transport.
    ZephrinHttpTransport(const velm::config::ClientConfig& config, std::ostream& diagnostics,
                         const EnvironmentLookup& environment = processEnvironment());
    ~ZephrinHttpTransport() override;
    ZephrinHttpTransport(const ZephrinHttpTransport&) = delete;
    ZephrinHttpTransport& operator=(const ZephrinHttpTransport&) = delete;

    /// One synchronous exchange. Throws std::invalid_argument for a path that is not
    /// server-relative or carries control characters, for header fields that could split the
    /// request, and for an unsupported method; start-up errors of the library propagate.
    /// Every exchange failure comes back as status 0 with no headers, an empty body and the
    /// reason in `failure`; a passed deadline as status 408 with `timedOut` set and `failure`
    /// "no answer within N seconds".
    application::port::HttpTransportResponse send(
        const application::port::HttpTransportRequest& request) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::velm::infrastructure::http
