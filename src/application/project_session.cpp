#include "application/project_session.hpp"

#include "application/session.hpp"

namespace velmora::velm::application {

std::unique_ptr<port::VelmoraGateway> openWorkspaceGateway(const CliApplication& application,
                                                           const cli::ParsedCommand& command) {
    const config::ResolvedClientConfig session = application.resolveSession(command, true);
    requireAccessToken(session.config);
    return application.acquireGateway(session.config);
}

}  // namespace velmora::velm::application
