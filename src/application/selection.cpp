#include "application/selection.hpp"
#include "application/port/group_gateway.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/port/project_gateway.hpp"
#include "application/port/workspace_gateway.hpp"

namespace velmora::velm::application {

records::Organization resolveOrganization(port::WorkspaceGateway& gateway,
                                          std::string_view selector) {
    return selectOne(gateway.listOrganizations().value, selector, "organization");
}

records::Pipeline resolvePipeline(port::PipelineGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listPipelines().value, selector, "pipeline");
}

records::Project resolveProject(port::ProjectGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listProjects().value, selector, "project");
}

records::SecretGroup resolveSecretGroup(port::GroupGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listSecretGroups().value, selector, "secret group");
}

records::VariableGroup resolveVariableGroup(port::GroupGateway& gateway,
                                            std::string_view selector) {
    return selectOne(gateway.listVariableGroups().value, selector, "variable group");
}

}  // namespace velmora::velm::application
