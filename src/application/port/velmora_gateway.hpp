#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/access.hpp"
#include "records/api_result.hpp"
#include "records/auth.hpp"
#include "records/dashboard.hpp"
#include "records/deployment.hpp"
#include "records/group.hpp"
#include "records/pipeline.hpp"
#include "records/project.hpp"
#include "records/registry.hpp"
#include "records/run.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::application::port {

/// The application's whole view of the service: one operation per REST call. Identifiers that
/// go into a path must not be empty. Failed replies raise ApiError; operations that return data
/// also hand back the reply body as received.
class VelmoraGateway {
  public:
    virtual ~VelmoraGateway() = default;

    // Users and sign-in
    virtual records::ApiResult<records::AuthSession> login(const std::string& email,
                                                           const std::string& password) = 0;
    virtual records::ApiResult<records::BrowserLoginChallenge> requestBrowserLogin(
        const std::string& state, const std::string& codeChallenge) = 0;
    virtual records::ApiResult<records::BrowserLoginPollResult> pollBrowserLogin(
        const records::BrowserLoginTokenRequest& request) = 0;
    virtual records::ApiResult<records::AuthSession> signup(
        const records::SignupRequest& request) = 0;
    virtual records::ApiResult<records::User> getCurrentUser() = 0;

    // Workspaces, organizations, teams
    virtual records::ApiResult<std::vector<records::Workspace>> listWorkspaces() = 0;
    /// An empty slug lets the service choose one.
    virtual records::ApiResult<records::Workspace> createWorkspace(const std::string& name,
                                                                   const std::string& slug) = 0;
    virtual records::ApiResult<records::Workspace> renameWorkspace(const std::string& workspaceId,
                                                                   const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::Organization>> listOrganizations() = 0;
    virtual records::ApiResult<records::Organization> getOrganization(
        const std::string& organizationId) = 0;
    virtual records::ApiResult<records::Organization> createOrganization(
        const std::string& name, const std::string& slug) = 0;
    virtual records::ApiResult<records::Organization> renameOrganization(
        const std::string& organizationId, const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::Team>> listTeams(
        const std::string& organizationId) = 0;
    virtual records::ApiResult<records::Team> getTeam(const std::string& organizationId,
                                                      const std::string& teamId) = 0;
    virtual records::ApiResult<records::Team> createTeam(const std::string& organizationId,
                                                         const std::string& name,
                                                         const std::string& slug) = 0;
    virtual records::ApiResult<records::Team> renameTeam(const std::string& organizationId,
                                                         const std::string& teamId,
                                                         const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::TeamMember>> listTeamMembers(
        const std::string& organizationId, const std::string& teamId) = 0;
    virtual records::ApiResult<records::TeamMember> addTeamMember(const std::string& organizationId,
                                                                  const std::string& teamId,
                                                                  const std::string& email) = 0;
    virtual void removeTeamMember(const std::string& organizationId, const std::string& teamId,
                                  const std::string& userId) = 0;

    // Access control
    virtual records::ApiResult<records::AuthorizationCatalog> getAuthorizationCatalog() = 0;
    virtual records::ApiResult<records::Capabilities> getCapabilities(
        const std::string& resourceType, const std::string& resourceId) = 0;
    virtual records::ApiResult<records::AuthorizationDecision> getAuthorizationDecision(
        const std::string& permission, const std::string& resourceType,
        const std::string& resourceId) = 0;
    virtual records::ApiResult<std::vector<records::Role>> listRoles(
        const std::string& organizationId) = 0;
    virtual records::ApiResult<records::Role> getRole(const std::string& organizationId,
                                                      const std::string& roleId) = 0;
    virtual records::ApiResult<records::RolePreview> previewRole(
        const std::string& organizationId, const records::RoleDraft& draft) = 0;
    virtual records::ApiResult<records::Role> createRole(const std::string& organizationId,
                                                         const records::RoleDraft& draft) = 0;
    virtual records::ApiResult<records::Role> updateRole(const std::string& organizationId,
                                                         const std::string& roleId,
                                                         const records::RoleDraft& draft) = 0;
    virtual records::ApiResult<records::Role> duplicateRole(const std::string& organizationId,
                                                            const std::string& roleId,
                                                            const std::string& name,
                                                            const std::string& description) = 0;
    virtual void deleteRole(const std::string& organizationId, const std::string& roleId) = 0;
    /// The scope filter is sent only when both scope type and scope id are non-empty.
    virtual records::ApiResult<std::vector<records::Grant>> listGrants(
        const std::string& organizationId, const std::string& scopeType,
        const std::string& scopeId) = 0;
    virtual records::ApiResult<records::Grant> createGrant(const std::string& organizationId,
                                                           const records::GrantDraft& draft) = 0;
    virtual records::ApiResult<records::Grant> updateGrant(const std::string& organizationId,
                                                           const std::string& grantId,
                                                           const records::GrantDraft& draft) = 0;
    virtual void revokeGrant(const std::string& organizationId, const std::string& grantId) = 0;
    virtual records::ApiResult<records::EffectivePermissions> getEffectivePermissions(
        const std::string& organizationId, const std::string& principalType,
        const std::string& principalId, const std::string& resourceType,
        const std::string& resourceId) = 0;
    virtual records::ApiResult<std::vector<records::Principal>> searchPrincipals(
        const std::string& organizationId, const std::string& query) = 0;

    // Projects, repositories, actions
    virtual records::ApiResult<std::vector<records::Project>> listProjects() = 0;
    virtual records::ApiResult<records::Project> getProject(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Project> createProject(const std::string& name,
                                                               bool gitRepositoryEnabled) = 0;
    virtual records::ApiResult<records::Project> updateProject(
        const std::string& projectId, const records::ProjectUpdate& update) = 0;
    virtual void deleteProject(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Project> enableGitRepository(
        const std::string& projectId) = 0;
    virtual records::ApiResult<records::RepositoryTree> listRepositoryTree(
        const std::string& projectId, const std::string& path) = 0;
    virtual records::ApiResult<std::vector<records::Action>> listActions() = 0;

    // Container registry
    virtual records::ApiResult<records::Registry> getRegistry(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Registry> enableRegistry(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Registry> updateRegistry(
        const std::string& projectId, const records::RegistryUpdate& update) = 0;
    virtual records::ApiResult<records::RegistryCleanupResult> cleanupRegistry(
        const std::string& projectId, std::int32_t keep, bool apply) = 0;
    virtual records::ApiResult<std::vector<records::RegistryRepository>> listRegistryRepositories(
        const std::string& projectId) = 0;
    virtual records::ApiResult<std::vector<records::RegistryToken>> listRegistryTokens(
        const std::string& projectId) = 0;
    virtual records::ApiResult<records::RegistryToken> createRegistryToken(
        const std::string& projectId, const records::RegistryTokenDraft& draft) = 0;
    virtual void revokeRegistryToken(const std::string& projectId, const std::string& tokenId) = 0;
    virtual void disableRegistry(const std::string& projectId) = 0;

    // Pipelines and pull requests
    virtual records::ApiResult<std::vector<records::Pipeline>> listPipelines() = 0;
    virtual records::ApiResult<records::Pipeline> getPipeline(const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::Pipeline> createPipeline(const std::string& name,
                                                                 const std::string& projectId) = 0;
    virtual void setPipelineSecretGroup(const std::string& pipelineId,
                                        const std::optional<std::string>& secretGroupId) = 0;
    virtual void setPipelineVariableGroup(const std::string& pipelineId,
                                          const std::optional<std::string>& variableGroupId) = 0;
    virtual void setPipelineContinueOnError(const std::string& pipelineId,
                                            bool continueOnError) = 0;
    virtual void setPipelineRunner(const std::string& pipelineId,
                                   const std::string& runnerProfileCode) = 0;
    virtual void deletePipeline(const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::SourceValidation> validatePipelineSource(
        const std::string& source) = 0;
    virtual records::ApiResult<records::PipelineEditorState> getPipelineEditor(
        const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::PullRequest> createPipelinePullRequest(
        const std::string& pipelineId, const std::string& title, const std::string& description,
        const std::string& branch, const std::string& source) = 0;
    virtual records::ApiResult<records::PullRequest> updatePipelinePullRequest(
        const std::string& pipelineId, const std::string& pullRequestId, const std::string& title,
        const std::string& source) = 0;
    /// An empty status lists pull requests of every status.
    virtual records::ApiResult<std::vector<records::PullRequest>> listPullRequests(
        const std::string& repositoryId, const std::string& status) = 0;
    virtual records::ApiResult<records::PullRequestDetail> getPullRequest(
        const std::string& pullRequestId) = 0;
    virtual records::ApiResult<records::PullRequest> mergePullRequest(
        const std::string& pullRequestId, const std::string& message) = 0;
    virtual records::ApiResult<records::PullRequest> closePullRequest(
        const std::string& pullRequestId) = 0;
    /// An empty expected commit skips the service's concurrency check.
    virtual records::ApiResult<records::PipelineEditorState> commitPipelineSource(
        const std::string& pipelineId, const std::string& source, const std::string& message,
        const std::string& expectedCommitSha) = 0;

    // Variable and secret groups. The set and unset operations read the group first and send
    // back its full list, so a concurrent change between the two requests is overwritten.
    virtual records::ApiResult<std::vector<records::VariableGroup>> listVariableGroups() = 0;
    virtual records::ApiResult<records::VariableGroup> getVariableGroup(
        const std::string& groupId) = 0;
    virtual records::ApiResult<records::VariableGroup> createVariableGroup(
        const std::string& name, const std::string& description) = 0;
    virtual records::ApiResult<records::VariableGroup> setVariable(const std::string& groupId,
                                                                   const std::string& name,
                                                                   const std::string& value) = 0;
    virtual records::ApiResult<records::VariableGroup> unsetVariable(const std::string& groupId,
                                                                     const std::string& name) = 0;
    virtual void deleteVariableGroup(const std::string& groupId) = 0;
    virtual records::ApiResult<std::vector<records::SecretGroup>> listSecretGroups() = 0;
    virtual records::ApiResult<records::SecretGroup> getSecretGroup(const std::string& groupId) = 0;
    virtual records::ApiResult<records::SecretGroup> createSecretGroup(
        const std::string& name, const std::string& description) = 0;
    virtual records::ApiResult<records::SecretGroup> setSecret(const std::string& groupId,
                                                               const std::string& name,
                                                               const std::string& value) = 0;
    virtual records::ApiResult<records::SecretGroup> unsetSecret(const std::string& groupId,
                                                                 const std::string& name) = 0;
    virtual void deleteSecretGroup(const std::string& groupId) = 0;

    // Deployment agents and targets
    virtual records::ApiResult<std::vector<records::DeploymentAgent>> listDeploymentAgents() = 0;
    virtual records::ApiResult<records::EnrollmentToken> createEnrollmentToken(
        const std::string& agentName, std::optional<std::uint64_t> expiresInSeconds) = 0;
    virtual void deleteDeploymentAgent(const std::string& agentId) = 0;
    virtual records::ApiResult<std::vector<records::DeploymentTarget>> listDeploymentTargets() = 0;
    virtual records::ApiResult<records::DeploymentTarget> getDeploymentTarget(
        const std::string& targetId) = 0;
    virtual records::ApiResult<records::DeploymentTarget> createDeploymentTarget(
        const records::DeploymentTargetDraft& draft) = 0;
    virtual records::ApiResult<records::DeploymentTarget> updateDeploymentTarget(
        const std::string& targetId, std::int32_t revision,
        const records::DeploymentTargetDraft& draft) = 0;
    virtual void deleteDeploymentTarget(const std::string& targetId) = 0;
    virtual records::ApiResult<records::DeploymentTarget> enableDeploymentTarget(
        const std::string& targetId) = 0;

    // Runs and dashboard
    virtual records::ApiResult<records::Execution> startExecution(
        const std::string& pipelineId) = 0;
    virtual records::ApiResult<std::vector<records::Execution>> listExecutions() = 0;
    virtual records::ApiResult<std::vector<records::Execution>> listPipelineExecutions(
        const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::Execution> getExecution(const std::string& executionId) = 0;
    virtual records::ApiResult<std::vector<records::ExecutionLogEntry>> getExecutionLogs(
        const std::string& executionId) = 0;
    virtual records::ApiResult<std::vector<records::TestReport>> getExecutionTestReports(
        const std::string& executionId) = 0;
    virtual void stopExecution(const std::string& executionId) = 0;
    virtual records::ApiResult<records::DashboardStats> getDashboardStats() = 0;
    virtual records::ApiResult<std::vector<records::RecentActivity>> getRecentActivity() = 0;
    virtual records::ApiResult<std::vector<records::PipelineStatus>> getPipelinesStatus() = 0;
};

}  // namespace velmora::velm::application::port
