/*
 * Lists the service's resources of one kind and turns them into entries for completion, each with
 * an identifier, the text to offer and a description. One switch picks the gateway call; kinds
 * with names share a template that chooses the text, while runs are built separately because their
 * identifier is what gets offered. Two predicates tell which scope a kind is listed in, and
 * another function gives its name for cache keys. The switches don't depend on each other, so a
 * new service kind has to be added to each one that concerns it, or it falls into a default
 * branch.
 */
#include "application/service_names.hpp"

#include "application/port/access_gateway.hpp"
#include "application/port/deployment_gateway.hpp"
#include "application/port/group_gateway.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/port/project_gateway.hpp"
#include "application/port/run_gateway.hpp"
#include "application/port/workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

// Records whose selectors take a name (and a slug where there is one, which is what a user
// types most).
template <typename Record, typename Describe>
std::vector<port::CachedName> byName(const std::vector<Record>& records, Describe describe) {
    std::vector<port::CachedName> names;
    for (const Record& record : records) {
        // The slug wins, then the name, then the identifier, so the offered text is empty only if
        // the identifier is. A team with slug "core" and name "Core Team" is offered as "core".
        std::string value = record.name.empty() ? record.id : record.name;
        // Decided at compile time for each record type, so types without a slug field still
        // compile.
        if constexpr (requires { record.slug; }) {
            if (!record.slug.empty()) {
                value = record.slug;
            }
        }
        // The text is a copy, so moving it leaves the record whole for the describe call.
        names.push_back({record.id, std::move(value), describe(record)});
    }
    return names;
}

// "build #7 FAILED": what a user recognises a run by, its identifier being a long random one.
std::string runDescription(const records::Execution& run) {
    std::string description;
    // The space goes in only between parts that have text: a run without a number reads "build
    // FAILED", with no gap in the middle.
    const auto add = [&](const std::string& part) {
        if (!part.empty()) {
            description += (description.empty() ? "" : " ") + part;
        }
    };
    add(run.pipelineName.empty() ? run.pipelineId : run.pipelineName);
    // Tests whether a number is present, not its value, so a run numbered 0 would still show "#0".
    add(run.executionNumber ? "#" + std::to_string(*run.executionNumber) : "");
    add(run.status);
    return description;
}

}  // namespace

bool listedInWorkspace(CandidateKind kind) {
    switch (kind) {
        case CandidateKind::Project:
        case CandidateKind::Pipeline:
        case CandidateKind::Run:
        case CandidateKind::VariableGroup:
        case CandidateKind::SecretGroup:
        case CandidateKind::Agent:
        case CandidateKind::Target:
            return true;
        default:
            return false;
    }
}

// No kind is true both here and in listedInWorkspace. Workspaces and organizations are false in
// both, since they are listed without either scope.
bool listedInOrganization(CandidateKind kind) {
    return kind == CandidateKind::Team || kind == CandidateKind::Role;
}

// Gives an empty name for exactly the kinds for which fetchServiceNames returns an empty list.
// Changing one of these strings changes the cache keys built from it.
std::string_view serviceKindName(CandidateKind kind) {
    switch (kind) {
        case CandidateKind::Workspace:
            return "workspace";
        case CandidateKind::Organization:
            return "organization";
        case CandidateKind::Team:
            return "team";
        case CandidateKind::Role:
            return "role";
        case CandidateKind::Project:
            return "project";
        case CandidateKind::Pipeline:
            return "pipeline";
        case CandidateKind::Run:
            return "run";
        case CandidateKind::VariableGroup:
            return "variable-group";
        case CandidateKind::SecretGroup:
            return "secret-group";
        case CandidateKind::Agent:
            return "agent";
        case CandidateKind::Target:
            return "target";
        default:
            return "";
    }
}

// Nothing is caught here, so an exception from a gateway call reaches the caller instead of
// looking like an empty list.
std::vector<port::CachedName> fetchServiceNames(port::VelmoraGateway& gateway, CandidateKind kind,
                                                const std::string& organizationId) {
    const auto nameOnly = [](const auto& record) { return record.name; };
    // Used where the name is the offered text: two variable groups both named "prod" can then be
    // told apart by their descriptions.
    const auto idOnly = [](const auto& record) { return record.id; };
    switch (kind) {
        case CandidateKind::Workspace:
            return byName(gateway.workspaces().listWorkspaces().value, nameOnly);
        case CandidateKind::Organization:
            return byName(gateway.workspaces().listOrganizations().value, nameOnly);
        case CandidateKind::Team:
            return byName(gateway.workspaces().listTeams(organizationId).value, nameOnly);
        case CandidateKind::Role:
            return byName(gateway.access().listRoles(organizationId).value,
                          [](const records::Role& role) { return role.description; });
        case CandidateKind::Project:
            return byName(gateway.projects().listProjects().value, idOnly);
        case CandidateKind::Pipeline:
            return byName(gateway.pipelines().listPipelines().value,
                          [](const records::Pipeline& pipeline) { return pipeline.projectName; });
        case CandidateKind::VariableGroup:
            return byName(gateway.groups().listVariableGroups().value, idOnly);
        case CandidateKind::SecretGroup:
            return byName(gateway.groups().listSecretGroups().value, idOnly);
        case CandidateKind::Agent:
            return byName(gateway.deployment().listDeploymentAgents().value,
                          [](const records::DeploymentAgent& agent) { return agent.status; });
        case CandidateKind::Target:
            return byName(
                gateway.deployment().listDeploymentTargets().value,
                [](const records::DeploymentTarget& target) { return target.targetKind; });
        case CandidateKind::Run: {
            std::vector<port::CachedName> names;
            for (const records::Execution& run : gateway.runs().listExecutions().value) {
                // The identifier is also the offered text, because runs are selected by identifier
                // only; the description carries the part a user can read.
                names.push_back({run.id, run.id, runDescription(run)});
            }
            return names;
        }
        default:
            return {};
    }
}

}  // namespace velmora::velm::application
