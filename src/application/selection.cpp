#include "application/selection.hpp"

namespace velmora::velm::application {

port::Organization resolveOrganization(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listOrganizations().value, selector, "organization");
}

port::Pipeline resolvePipeline(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listPipelines().value, selector, "pipeline");
}

port::Project resolveProject(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listProjects().value, selector, "project");
}

port::SecretGroup resolveSecretGroup(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listSecretGroups().value, selector, "secret group");
}

port::VariableGroup resolveVariableGroup(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listVariableGroups().value, selector, "variable group");
}

}  // namespace velmora::velm::application
