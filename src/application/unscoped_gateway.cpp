#include "application/unscoped_gateway.hpp"

#include <optional>
#include <utility>

#include "application/session.hpp"

namespace velmora::velm::application {

UnscopedSession openUnscopedSession(const CliApplication& application,
                                    const cli::ParsedCommand& command) {
    config::ResolvedClientConfig session = application.resolveSession(command, false);
    requireAccessToken(session.config);
    auto gateway = application.acquireGateway(session.config.withWorkspaceId(std::nullopt));
    return {std::move(session), std::move(gateway)};
}

}  // namespace velmora::velm::application
