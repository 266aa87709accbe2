#include "application/selection.hpp"

namespace velmora::velm::application {

records::Organization resolveOrganization(port::VelmoraGateway& gateway,
                                          std::string_view selector) {
    return selectOne(gateway.listOrganizations().value, selector, "organization");
}

records::Pipeline resolvePipeline(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listPipelines().value, selector, "pipeline");
}

records::Project resolveProject(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listProjects().value, selector, "project");
}

records::SecretGroup resolveSecretGroup(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listSecretGroups().value, selector, "secret group");
}

records::VariableGroup resolveVariableGroup(port::VelmoraGateway& gateway,
                                            std::string_view selector) {
    return selectOne(gateway.listVariableGroups().value, selector, "variable group");
}

}  // namespace velmora::velm::application
