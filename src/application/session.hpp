#pragma once

#include "config/client_config.hpp"

namespace velmora::velm::application {

// Session set-up itself is CliApplication::resolveSession and CliApplication::acquireGateway.

inline constexpr char kNotAuthenticated[] = "not authenticated; run 'velm auth login'";

/// Throws std::invalid_argument(kNotAuthenticated) when the configuration has no access token;
/// every service command except the sign-in commands starts with it.
void requireAccessToken(const config::ClientConfig& config);

}  // namespace velmora::velm::application
