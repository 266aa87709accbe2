/*
 * Gives handlers checked access to the opened session and the injected dependencies: asking for a
 * part the command's session need did not open throws std::logic_error instead of dereferencing an
 * empty value.
 */
#include "application/command_context.hpp"

#include <stdexcept>

namespace velmora::velm::application {

std::unique_ptr<port::VelmoraGateway> CommandContext::openGateway(
    const config::ClientConfig& config) const {
    // Qualified because the member's own name would otherwise hide the namespace function.
    return application::openGateway(dependencies, config, streams.err);
}

std::chrono::steady_clock::time_point CommandContext::now() const {
    return currentTime(dependencies);
}

const config::ResolvedClientConfig& CommandContext::resolvedConfig() const {
    if (!opened.resolvedConfig) {
        throw std::logic_error("command declared no session");
    }
    return *opened.resolvedConfig;
}

port::VelmoraGateway& CommandContext::gateway() const {
    if (!opened.gateway) {
        throw std::logic_error("command declared no signed-in session");
    }
    return *opened.gateway;
}

}  // namespace velmora::velm::application
