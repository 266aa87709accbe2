#pragma once

#include <memory>
#include <optional>

#include "application/port/velmora_gateway.hpp"
#include "application/session_need.hpp"
#include "config/client_config.hpp"

namespace velmora::velm::application {

/// What the dispatcher opened for one command: the profile's resolved settings and the gateway;
/// either may be absent, as the command's SessionNeed says.
struct OpenedSession {
    std::optional<config::ResolvedClientConfig> resolvedConfig;
    std::unique_ptr<port::VelmoraGateway> gateway;
};

}  // namespace velmora::velm::application
