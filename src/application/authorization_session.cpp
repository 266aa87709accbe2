#include "application/authorization_session.hpp"

#include "application/authorization_selection.hpp"
#include "application/prompts.hpp"
#include "application/session.hpp"

namespace velmora::velm::application {

AuthorizationContext openAuthorizationContext(CliApplication& application,
                                              const cli::ParsedCommand& command,
                                              const CommandStreams& streams,
                                              bool requireWorkspace) {
    output::OutputWriter writer(command, streams.out);
    config::ResolvedClientConfig session = application.resolveSession(command, requireWorkspace);
    requireAccessToken(session.config);
    auto gateway = application.acquireGateway(session.config);
    return AuthorizationContext{writer, std::move(session), std::move(gateway)};
}

std::string authorizationOrganizationId(AuthorizationContext& context,
                                        const cli::ParsedCommand& command) {
    return resolveAuthorizationOrganization(*context.gateway,
                                            requiredOption(command, "organization"))
        .id;
}

}  // namespace velmora::velm::application
