#include "application/application_dependencies.hpp"

#include <stdexcept>

namespace velmora::velm::application {

std::unique_ptr<port::VelmoraGateway> openGateway(const ApplicationDependencies& dependencies,
                                                  const config::ClientConfig& config,
                                                  std::ostream& diagnostics) {
    std::unique_ptr<port::VelmoraGateway> gateway =
        dependencies.gatewayFactory(config, diagnostics);
    if (!gateway) {
        throw std::runtime_error("Velmora gateway factory returned no gateway");
    }
    return gateway;
}

std::chrono::steady_clock::time_point currentTime(const ApplicationDependencies& dependencies) {
    return dependencies.clock ? dependencies.clock() : std::chrono::steady_clock::now();
}

}  // namespace velmora::velm::application
