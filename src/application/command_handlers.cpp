#include "application/command_handlers.hpp"

#include <stdexcept>

#include "application/access_commands.hpp"
#include "application/auth_commands.hpp"
#include "application/builtin_answers.hpp"
#include "application/dashboard_commands.hpp"
#include "application/deployment_commands.hpp"
#include "application/grant_commands.hpp"
#include "application/group_commands.hpp"
#include "application/organization_commands.hpp"
#include "application/pipeline_commands.hpp"
#include "application/profile_commands.hpp"
#include "application/project_commands.hpp"
#include "application/pull_request_commands.hpp"
#include "application/registry_commands.hpp"
#include "application/role_commands.hpp"
#include "application/run_commands.hpp"
#include "application/status_command.hpp"
#include "application/team_commands.hpp"
#include "application/update_command.hpp"
#include "application/workspace_commands.hpp"

namespace velmora::velm::application {

using application::CommandId;

// Declared extern in the header; constexpr here so that the compiler checks the table below.
constexpr std::array<HandlerEntry, application::commandCount> commandHandlers{{
    {CommandId::Help, help, SessionNeed::None},
    {CommandId::Version, version, SessionNeed::None},
    {CommandId::Completion, completion, SessionNeed::None},
    {CommandId::Status, status, SessionNeed::Configured},
    {CommandId::AuthLogin, authLogin, SessionNeed::Configured},
    {CommandId::AuthSignup, authSignup, SessionNeed::Configured},
    {CommandId::AuthLogout, authLogout, SessionNeed::Configured},
    {CommandId::AuthWhoami, authWhoami, SessionNeed::SignedIn},
    {CommandId::ProfileList, profileList, SessionNeed::None},
    {CommandId::ProfileUse, profileUse, SessionNeed::None},
    {CommandId::ProfileShow, profileShow, SessionNeed::None},
    {CommandId::ProfileCreate, profileCreate, SessionNeed::None},
    {CommandId::ProfileDelete, profileDelete, SessionNeed::None},
    {CommandId::WorkspaceList, workspaceList, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::WorkspaceCreate, workspaceCreate, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::WorkspaceUse, workspaceUse, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::WorkspaceCurrent, workspaceCurrent, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::WorkspaceRename, workspaceRename, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::OrganizationList, organizationList, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::OrganizationShow, organizationShow, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::OrganizationCreate, organizationCreate, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::OrganizationRename, organizationRename, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::TeamList, teamList, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::TeamShow, teamShow, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::TeamCreate, teamCreate, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::TeamRename, teamRename, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::TeamMemberList, teamMemberList, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::TeamMemberAdd, teamMemberAdd, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::TeamMemberRemove, teamMemberRemove, SessionNeed::SignedInOutsideWorkspace},
    {CommandId::AccessCatalog, accessCatalog, SessionNeed::SignedIn},
    {CommandId::AccessCapabilities, accessCapabilities,
     SessionNeed::SignedInWithWorkspaceUnlessResource},
    {CommandId::AccessDecision, accessDecision, SessionNeed::SignedIn},
    {CommandId::RoleList, roleList, SessionNeed::SignedIn},
    {CommandId::RoleShow, roleShow, SessionNeed::SignedIn},
    {CommandId::RolePreview, rolePreview, SessionNeed::SignedIn},
    {CommandId::RoleCreate, roleCreate, SessionNeed::SignedIn},
    {CommandId::RoleUpdate, roleUpdate, SessionNeed::SignedIn},
    {CommandId::RoleDuplicate, roleDuplicate, SessionNeed::SignedIn},
    {CommandId::RoleDelete, roleDelete, SessionNeed::SignedIn},
    {CommandId::GrantList, grantList, SessionNeed::SignedIn},
    {CommandId::GrantCreate, grantCreate, SessionNeed::SignedIn},
    {CommandId::GrantUpdate, grantUpdate, SessionNeed::SignedIn},
    {CommandId::GrantRevoke, grantRevoke, SessionNeed::SignedIn},
    {CommandId::GrantEffective, grantEffective, SessionNeed::SignedIn},
    {CommandId::GrantPrincipals, grantPrincipals, SessionNeed::SignedIn},
    {CommandId::ProjectList, projectList, SessionNeed::SignedInWithWorkspace},
    {CommandId::ProjectShow, projectShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::ProjectCreate, projectCreate, SessionNeed::SignedInWithWorkspace},
    {CommandId::ProjectUpdate, projectUpdate, SessionNeed::SignedInWithWorkspace},
    {CommandId::ProjectDelete, projectDelete, SessionNeed::SignedInWithWorkspace},
    {CommandId::RepositoryShow, repositoryShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::RepositoryEnable, repositoryEnable, SessionNeed::SignedInWithWorkspace},
    {CommandId::RepositoryTree, repositoryTree, SessionNeed::SignedInWithWorkspace},
    {CommandId::ActionList, actionList, SessionNeed::SignedInWithWorkspace},
    {CommandId::ActionShow, actionShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::RegistryShow, registryShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::RegistryEnable, registryEnable, SessionNeed::SignedInWithWorkspace},
    {CommandId::RegistryUpdate, registryUpdate, SessionNeed::SignedInWithWorkspace,
     checkRegistryUpdateOptions},
    {CommandId::RegistryCleanup, registryCleanup, SessionNeed::SignedInWithWorkspace,
     checkRegistryCleanupOptions},
    {CommandId::RegistryRepositories, registryRepositories, SessionNeed::SignedInWithWorkspace},
    {CommandId::RegistryDisable, registryDisable, SessionNeed::SignedInWithWorkspace},
    {CommandId::RegistryTokenList, registryTokenList, SessionNeed::SignedInWithWorkspace},
    {CommandId::RegistryTokenCreate, registryTokenCreate, SessionNeed::SignedInWithWorkspace,
     checkRegistryTokenCreateOptions},
    {CommandId::RegistryTokenRevoke, registryTokenRevoke, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineList, pipelineList, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineShow, pipelineShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineCreate, pipelineCreate, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineValidate, pipelineValidate, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineUpdate, pipelineUpdate, SessionNeed::SignedInWithWorkspace},
    {CommandId::PrList, prList, SessionNeed::SignedInWithWorkspace},
    {CommandId::PrShow, prShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::PrMerge, prMerge, SessionNeed::SignedInWithWorkspace},
    {CommandId::PrClose, prClose, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineExport, pipelineExport, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineRun, pipelineRun, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineConfigure, pipelineConfigure, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineDelete, pipelineDelete, SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineAttachSecretGroup, pipelineAttachSecretGroup,
     SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineDetachSecretGroup, pipelineDetachSecretGroup,
     SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineAttachVariableGroup, pipelineAttachVariableGroup,
     SessionNeed::SignedInWithWorkspace},
    {CommandId::PipelineDetachVariableGroup, pipelineDetachVariableGroup,
     SessionNeed::SignedInWithWorkspace},
    {CommandId::VariableGroupList, VariableGroupCommands::list, SessionNeed::SignedInWithWorkspace},
    {CommandId::VariableGroupShow, VariableGroupCommands::show, SessionNeed::SignedInWithWorkspace},
    {CommandId::VariableGroupCreate, VariableGroupCommands::create,
     SessionNeed::SignedInWithWorkspace},
    {CommandId::VariableGroupSet, VariableGroupCommands::set, SessionNeed::SignedInWithWorkspace},
    {CommandId::VariableGroupUnset, VariableGroupCommands::unset,
     SessionNeed::SignedInWithWorkspace},
    {CommandId::VariableGroupDelete, VariableGroupCommands::remove,
     SessionNeed::SignedInWithWorkspace},
    {CommandId::SecretGroupList, SecretGroupCommands::list, SessionNeed::SignedInWithWorkspace},
    {CommandId::SecretGroupShow, SecretGroupCommands::show, SessionNeed::SignedInWithWorkspace},
    {CommandId::SecretGroupCreate, SecretGroupCommands::create, SessionNeed::SignedInWithWorkspace},
    {CommandId::SecretGroupSet, SecretGroupCommands::set, SessionNeed::SignedInWithWorkspace},
    {CommandId::SecretGroupUnset, SecretGroupCommands::unset, SessionNeed::SignedInWithWorkspace},
    {CommandId::SecretGroupDelete, SecretGroupCommands::remove, SessionNeed::SignedInWithWorkspace},
    {CommandId::AgentList, agentList, SessionNeed::SignedInWithWorkspace},
    {CommandId::AgentEnrollmentToken, agentEnrollmentToken, SessionNeed::SignedInWithWorkspace},
    {CommandId::AgentDelete, agentDelete, SessionNeed::SignedInWithWorkspace},
    {CommandId::TargetList, targetList, SessionNeed::SignedInWithWorkspace},
    {CommandId::TargetShow, targetShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::TargetCreate, targetCreate, SessionNeed::SignedInWithWorkspace},
    {CommandId::TargetUpdate, targetUpdate, SessionNeed::SignedInWithWorkspace},
    {CommandId::TargetDisable, targetDisable, SessionNeed::SignedInWithWorkspace},
    {CommandId::TargetEnable, targetEnable, SessionNeed::SignedInWithWorkspace},
    {CommandId::RunList, runList, SessionNeed::SignedInWithWorkspace},
    {CommandId::RunShow, runShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::RunLogs, runLogs, SessionNeed::SignedInWithWorkspace},
    {CommandId::RunReports, runReports, SessionNeed::SignedInWithWorkspace},
    {CommandId::RunCancel, runCancel, SessionNeed::SignedInWithWorkspace},
    {CommandId::DashboardShow, dashboardShow, SessionNeed::SignedInWithWorkspace},
    {CommandId::DashboardRecent, dashboardRecent, SessionNeed::SignedInWithWorkspace},
    {CommandId::DashboardPipelines, dashboardPipelines, SessionNeed::SignedInWithWorkspace},
    {CommandId::UpdateCheck, updateCheck, SessionNeed::None},
}};

namespace {

// Every id has exactly one entry, at its own index: a command added to the ids without an entry
// here (or an entry in the wrong place) fails to build, since a missing entry is value-initialised
// with the first id. The handler is not compared with null here: under the sanitizers GCC does
// not fold a function's address in a constant expression.
constexpr bool everyIdHasItsHandler() {
    for (std::size_t index = 0; index < commandHandlers.size(); ++index) {
        const HandlerEntry& entry = commandHandlers[index];
        if (static_cast<std::size_t>(entry.id) != index) {
            return false;
        }
    }
    return true;
}
static_assert(everyIdHasItsHandler());

}  // namespace

const HandlerEntry& handlerOf(CommandId id) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= commandHandlers.size()) {
        throw std::logic_error("unsupported Velm command");
    }
    return commandHandlers[index];
}

}  // namespace velmora::velm::application
