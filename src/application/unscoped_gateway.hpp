#pragma once

#include <memory>

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// The session and gateway of the workspace, organization and team commands. These address
/// resources above any workspace, so the gateway never sends the active workspace even when the
/// profile or --workspace names one.
struct UnscopedSession {
    config::ResolvedClientConfig session;
    std::unique_ptr<port::VelmoraGateway> gateway;
};

/// Resolves the session without requiring a workspace, requires an access token and acquires a
/// gateway for the configuration with its workspace cleared.
UnscopedSession openUnscopedSession(const CliApplication& application,
                                    const cli::ParsedCommand& command);

}  // namespace velmora::velm::application
