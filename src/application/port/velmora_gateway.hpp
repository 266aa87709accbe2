#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/port/records/access.hpp"
#include "application/port/records/api_result.hpp"
#include "application/port/records/auth.hpp"
#include "application/port/records/dashboard.hpp"
#include "application/port/records/deployment.hpp"
#include "application/port/records/execution.hpp"
#include "application/port/records/group.hpp"
#include "application/port/records/pipeline.hpp"
#include "application/port/records/project.hpp"
#include "application/port/records/registry.hpp"
#include "application/port/records/workspace.hpp"

namespace velmora::velm::application::port {

/// The application's whole view of the service: one operation per REST call. Identifiers that
/// go into a path must not be empty. Failed replies raise ApiError; operations that return data
/// also hand back the reply body as received.
class VelmoraGateway {
  public:
    virtual ~VelmoraGateway() = default;

    // Users and sign-in
    virtual ApiResult<AuthSession> login(const std::string& email, const std::string& password) = 0;
    virtual ApiResult<BrowserLoginChallenge> requestBrowserLogin(
        const std::string& state, const std::string& codeChallenge) = 0;
    virtual ApiResult<BrowserLoginPollResult> pollBrowserLogin(
        const BrowserLoginTokenRequest& request) = 0;
    virtual ApiResult<AuthSession> signup(const SignupRequest& request) = 0;
    virtual ApiResult<User> getCurrentUser() = 0;

    // Workspaces, organizations, teams
    virtual ApiResult<std::vector<Workspace>> listWorkspaces() = 0;
    /// An empty slug lets the service choose one.
    virtual ApiResult<Workspace> createWorkspace(const std::string& name,
                                                 const std::string& slug) = 0;
    virtual ApiResult<Workspace> renameWorkspace(const std::string& workspaceId,
                                                 const std::string& name) = 0;
    virtual ApiResult<std::vector<Organization>> listOrganizations() = 0;
    virtual ApiResult<Organization> getOrganization(const std::string& organizationId) = 0;
    virtual ApiResult<Organization> createOrganization(const std::string& name,
                                                       const std::string& slug) = 0;
    virtual ApiResult<Organization> renameOrganization(const std::string& organizationId,
                                                       const std::string& name) = 0;
    virtual ApiResult<std::vector<Team>> listTeams(const std::string& organizationId) = 0;
    virtual ApiResult<Team> getTeam(const std::string& organizationId,
                                    const std::string& teamId) = 0;
    virtual ApiResult<Team> createTeam(const std::string& organizationId, const std::string& name,
                                       const std::string& slug) = 0;
    virtual ApiResult<Team> renameTeam(const std::string& organizationId, const std::string& teamId,
                                       const std::string& name) = 0;
    virtual ApiResult<std::vector<TeamMember>> listTeamMembers(const std::string& organizationId,
                                                               const std::string& teamId) = 0;
    virtual ApiResult<TeamMember> addTeamMember(const std::string& organizationId,
                                                const std::string& teamId,
                                                const std::string& email) = 0;
    virtual void removeTeamMember(const std::string& organizationId, const std::string& teamId,
                                  const std::string& userId) = 0;

    // Access control
    virtual ApiResult<AuthorizationCatalog> getAuthorizationCatalog() = 0;
    virtual ApiResult<Capabilities> getCapabilities(const std::string& resourceType,
                                                    const std::string& resourceId) = 0;
    virtual ApiResult<AuthorizationDecision> getAuthorizationDecision(
        const std::string& permission, const std::string& resourceType,
        const std::string& resourceId) = 0;
    virtual ApiResult<std::vector<Role>> listRoles(const std::string& organizationId) = 0;
    virtual ApiResult<Role> getRole(const std::string& organizationId,
                                    const std::string& roleId) = 0;
    virtual ApiResult<RolePreview> previewRole(const std::string& organizationId,
                                               const RoleDraft& draft) = 0;
    virtual ApiResult<Role> createRole(const std::string& organizationId,
                                       const RoleDraft& draft) = 0;
    virtual ApiResult<Role> updateRole(const std::string& organizationId, const std::string& roleId,
                                       const RoleDraft& draft) = 0;
    virtual ApiResult<Role> duplicateRole(const std::string& organizationId,
                                          const std::string& roleId, const std::string& name,
                                          const std::string& description) = 0;
    virtual void deleteRole(const std::string& organizationId, const std::string& roleId) = 0;
    /// The scope filter is sent only when both scope type and scope id are non-empty.
    virtual ApiResult<std::vector<Grant>> listGrants(const std::string& organizationId,
                                                     const std::string& scopeType,
                                                     const std::string& scopeId) = 0;
    virtual ApiResult<Grant> createGrant(const std::string& organizationId,
                                         const GrantDraft& draft) = 0;
    virtual ApiResult<Grant> updateGrant(const std::string& organizationId,
                                         const std::string& grantId, const GrantDraft& draft) = 0;
    virtual void revokeGrant(const std::string& organizationId, const std::string& grantId) = 0;
    virtual ApiResult<EffectivePermissions> getEffectivePermissions(
        const std::string& organizationId, const std::string& principalType,
        const std::string& principalId, const std::string& resourceType,
        const std::string& resourceId) = 0;
    virtual ApiResult<std::vector<Principal>> searchPrincipals(const std::string& organizationId,
                                                               const std::string& query) = 0;

    // Projects, repositories, actions
    virtual ApiResult<std::vector<Project>> listProjects() = 0;
    virtual ApiResult<Project> getProject(const std::string& projectId) = 0;
    virtual ApiResult<Project> createProject(const std::string& name,
                                             bool gitRepositoryEnabled) = 0;
    virtual ApiResult<Project> updateProject(const std::string& projectId,
                                             const ProjectUpdate& update) = 0;
    virtual void deleteProject(const std::string& projectId) = 0;
    virtual ApiResult<Project> enableGitRepository(const std::string& projectId) = 0;
    virtual ApiResult<RepositoryTree> listRepositoryTree(const std::string& projectId,
                                                         const std::string& path) = 0;
    virtual ApiResult<std::vector<Action>> listActions() = 0;

    // Container registry
    virtual ApiResult<Registry> getRegistry(const std::string& projectId) = 0;
    virtual ApiResult<Registry> enableRegistry(const std::string& projectId) = 0;
    virtual ApiResult<Registry> updateRegistry(const std::string& projectId,
                                               const RegistryUpdate& update) = 0;
    virtual ApiResult<RegistryCleanupResult> cleanupRegistry(const std::string& projectId,
                                                             std::int32_t keep, bool apply) = 0;
    virtual ApiResult<std::vector<RegistryRepository>> listRegistryRepositories(
        const std::string& projectId) = 0;
    virtual ApiResult<std::vector<RegistryToken>> listRegistryTokens(
        const std::string& projectId) = 0;
    virtual ApiResult<RegistryToken> createRegistryToken(const std::string& projectId,
                                                         const RegistryTokenDraft& draft) = 0;
    virtual void revokeRegistryToken(const std::string& projectId, const std::string& tokenId) = 0;
    virtual void disableRegistry(const std::string& projectId) = 0;

    // Pipelines and pull requests
    virtual ApiResult<std::vector<Pipeline>> listPipelines() = 0;
    virtual ApiResult<Pipeline> getPipeline(const std::string& pipelineId) = 0;
    virtual ApiResult<Pipeline> createPipeline(const std::string& name,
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
    virtual ApiResult<SourceValidation> validatePipelineSource(const std::string& source) = 0;
    virtual ApiResult<PipelineEditorState> getPipelineEditor(const std::string& pipelineId) = 0;
    virtual ApiResult<PullRequest> createPipelinePullRequest(const std::string& pipelineId,
                                                             const std::string& title,
                                                             const std::string& description,
                                                             const std::string& branch,
                                                             const std::string& source) = 0;
    virtual ApiResult<PullRequest> updatePipelinePullRequest(const std::string& pipelineId,
                                                             const std::string& pullRequestId,
                                                             const std::string& title,
                                                             const std::string& source) = 0;
    /// An empty status lists pull requests of every status.
    virtual ApiResult<std::vector<PullRequest>> listPullRequests(const std::string& repositoryId,
                                                                 const std::string& status) = 0;
    virtual ApiResult<PullRequestDetail> getPullRequest(const std::string& pullRequestId) = 0;
    virtual ApiResult<PullRequest> mergePullRequest(const std::string& pullRequestId,
                                                    const std::string& message) = 0;
    virtual ApiResult<PullRequest> closePullRequest(const std::string& pullRequestId) = 0;
    /// An empty expected commit skips the service's concurrency check.
    virtual ApiResult<PipelineEditorState> commitPipelineSource(
        const std::string& pipelineId, const std::string& source, const std::string& message,
        const std::string& expectedCommitSha) = 0;

    // Variable and secret groups. The set and unset operations read the group first and send
    // back its full list, so a concurrent change between the two requests is overwritten.
    virtual ApiResult<std::vector<VariableGroup>> listVariableGroups() = 0;
    virtual ApiResult<VariableGroup> getVariableGroup(const std::string& groupId) = 0;
    virtual ApiResult<VariableGroup> createVariableGroup(const std::string& name,
                                                         const std::string& description) = 0;
    virtual ApiResult<VariableGroup> setVariable(const std::string& groupId,
                                                 const std::string& name,
                                                 const std::string& value) = 0;
    virtual ApiResult<VariableGroup> unsetVariable(const std::string& groupId,
                                                   const std::string& name) = 0;
    virtual void deleteVariableGroup(const std::string& groupId) = 0;
    virtual ApiResult<std::vector<SecretGroup>> listSecretGroups() = 0;
    virtual ApiResult<SecretGroup> getSecretGroup(const std::string& groupId) = 0;
    virtual ApiResult<SecretGroup> createSecretGroup(const std::string& name,
                                                     const std::string& description) = 0;
    virtual ApiResult<SecretGroup> setSecret(const std::string& groupId, const std::string& name,
                                             const std::string& value) = 0;
    virtual ApiResult<SecretGroup> unsetSecret(const std::string& groupId,
                                               const std::string& name) = 0;
    virtual void deleteSecretGroup(const std::string& groupId) = 0;

    // Deployment agents and targets
    virtual ApiResult<std::vector<DeploymentAgent>> listDeploymentAgents() = 0;
    virtual ApiResult<EnrollmentToken> createEnrollmentToken(
        const std::string& agentName, std::optional<std::uint64_t> expiresInSeconds) = 0;
    virtual void deleteDeploymentAgent(const std::string& agentId) = 0;
    virtual ApiResult<std::vector<DeploymentTarget>> listDeploymentTargets() = 0;
    virtual ApiResult<DeploymentTarget> getDeploymentTarget(const std::string& targetId) = 0;
    virtual ApiResult<DeploymentTarget> createDeploymentTarget(
        const DeploymentTargetDraft& draft) = 0;
    virtual ApiResult<DeploymentTarget> updateDeploymentTarget(
        const std::string& targetId, std::int32_t revision, const DeploymentTargetDraft& draft) = 0;
    virtual void deleteDeploymentTarget(const std::string& targetId) = 0;
    virtual ApiResult<DeploymentTarget> enableDeploymentTarget(const std::string& targetId) = 0;

    // Runs and dashboard
    virtual ApiResult<Execution> startExecution(const std::string& pipelineId) = 0;
    virtual ApiResult<std::vector<Execution>> listExecutions() = 0;
    virtual ApiResult<std::vector<Execution>> listPipelineExecutions(
        const std::string& pipelineId) = 0;
    virtual ApiResult<Execution> getExecution(const std::string& executionId) = 0;
    virtual ApiResult<std::vector<ExecutionLogEntry>> getExecutionLogs(
        const std::string& executionId) = 0;
    virtual ApiResult<std::vector<TestReport>> getExecutionTestReports(
        const std::string& executionId) = 0;
    virtual void stopExecution(const std::string& executionId) = 0;
    virtual ApiResult<DashboardStats> getDashboardStats() = 0;
    virtual ApiResult<std::vector<RecentActivity>> getRecentActivity() = 0;
    virtual ApiResult<std::vector<PipelineStatus>> getPipelinesStatus() = 0;
};

}  // namespace velmora::velm::application::port
