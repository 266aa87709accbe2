#pragma once

#include <memory>
#include <ostream>

#include "application/port/http_transport.hpp"
#include "config/client_config.hpp"
#include "infrastructure/http/proxy_environment.hpp"

namespace velmora::velm::infrastructure::http {

/// The transport the program talks to the service through: Zephrin, sending a request again
/// when the service asks for a wait (VELM_MAX_RETRIES), each wait a line of the VELM_DEBUG trace
/// on `diagnostics`, which must outlive it. Throws what ZephrinHttpTransport and
/// retryPolicyFromEnvironment throw.
std::unique_ptr<application::port::HttpTransport> makeServiceTransport(
    const velm::config::ClientConfig& config, std::ostream& diagnostics,
    const EnvironmentLookup& environment = processEnvironment());

}  // namespace velmora::velm::infrastructure::http
