#pragma once

#include <memory>
#include <string>

#include "application/cli_application.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

/// What every access, role and grant command starts from.
struct AuthorizationContext {
    output::OutputWriter writer;
    config::ResolvedClientConfig session;
    std::unique_ptr<port::VelmoraGateway> gateway;
};

/// Writer, session (a workspace only when asked for), signed-in check and gateway.
AuthorizationContext openAuthorizationContext(CliApplication& application,
                                              const cli::ParsedCommand& command,
                                              const CommandStreams& streams, bool requireWorkspace);

/// The identifier of the organization named by the required --organization.
std::string authorizationOrganizationId(AuthorizationContext& context,
                                        const cli::ParsedCommand& command);

}  // namespace velmora::velm::application
