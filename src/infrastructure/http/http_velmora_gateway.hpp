#pragma once

#include <map>
#include <memory>
#include <string>

#include "application/port/http_transport.hpp"
#include "application/port/velmora_gateway.hpp"

namespace velmora::velm::infrastructure::http {

namespace port = application::port;

/// VelmoraGateway over an HttpTransport: one exchange per operation (two for the operations that
/// read a group before writing it back). The operations live in one file per resource family.
class HttpVelmoraGateway final : public port::VelmoraGateway {
  public:
    /// Raises "HTTP transport is required" (invalid argument) for a null transport.
    explicit HttpVelmoraGateway(std::unique_ptr<port::HttpTransport> transport);

    /// Sends one request with "Accept" (and "Content-Type" when there is a body) set to JSON,
    /// and raises ApiError for any status outside 200-299.
    port::HttpTransportResponse executeRequest(port::HttpMethod method, const std::string& path,
                                               const std::string& body,
                                               std::map<std::string, std::string> headers = {});

    // Users and sign-in
    port::ApiResult<port::AuthSession> login(const std::string& email,
                                             const std::string& password) override;
    port::ApiResult<port::BrowserLoginChallenge> requestBrowserLogin(
        const std::string& state, const std::string& codeChallenge) override;
    port::ApiResult<port::BrowserLoginPollResult> pollBrowserLogin(
        const port::BrowserLoginTokenRequest& request) override;
    port::ApiResult<port::AuthSession> signup(const port::SignupRequest& request) override;
    port::ApiResult<port::User> getCurrentUser() override;

    // Workspaces, organizations, teams
    port::ApiResult<std::vector<port::Workspace>> listWorkspaces() override;
    port::ApiResult<port::Workspace> createWorkspace(const std::string& name,
                                                     const std::string& slug) override;
    port::ApiResult<port::Workspace> renameWorkspace(const std::string& workspaceId,
                                                     const std::string& name) override;
    port::ApiResult<std::vector<port::Organization>> listOrganizations() override;
    port::ApiResult<port::Organization> getOrganization(const std::string& organizationId) override;
    port::ApiResult<port::Organization> createOrganization(const std::string& name,
                                                           const std::string& slug) override;
    port::ApiResult<port::Organization> renameOrganization(const std::string& organizationId,
                                                           const std::string& name) override;
    port::ApiResult<std::vector<port::Team>> listTeams(const std::string& organizationId) override;
    port::ApiResult<port::Team> getTeam(const std::string& organizationId,
                                        const std::string& teamId) override;
    port::ApiResult<port::Team> createTeam(const std::string& organizationId,
                                           const std::string& name,
                                           const std::string& slug) override;
    port::ApiResult<port::Team> renameTeam(const std::string& organizationId,
                                           const std::string& teamId,
                                           const std::string& name) override;
    port::ApiResult<std::vector<port::TeamMember>> listTeamMembers(
        const std::string& organizationId, const std::string& teamId) override;
    port::ApiResult<port::TeamMember> addTeamMember(const std::string& organizationId,
                                                    const std::string& teamId,
                                                    const std::string& email) override;
    void removeTeamMember(const std::string& organizationId, const std::string& teamId,
                          const std::string& userId) override;

    // Access control
    port::ApiResult<port::AuthorizationCatalog> getAuthorizationCatalog() override;
    port::ApiResult<port::Capabilities> getCapabilities(const std::string& resourceType,
                                                        const std::string& resourceId) override;
    port::ApiResult<port::AuthorizationDecision> getAuthorizationDecision(
        const std::string& permission, const std::string& resourceType,
        const std::string& resourceId) override;
    port::ApiResult<std::vector<port::Role>> listRoles(const std::string& organizationId) override;
    port::ApiResult<port::Role> getRole(const std::string& organizationId,
                                        const std::string& roleId) override;
    port::ApiResult<port::RolePreview> previewRole(const std::string& organizationId,
                                                   const port::RoleDraft& draft) override;
    port::ApiResult<port::Role> createRole(const std::string& organizationId,
                                           const port::RoleDraft& draft) override;
    port::ApiResult<port::Role> updateRole(const std::string& organizationId,
                                           const std::string& roleId,
                                           const port::RoleDraft& draft) override;
    port::ApiResult<port::Role> duplicateRole(const std::string& organizationId,
                                              const std::string& roleId, const std::string& name,
                                              const std::string& description) override;
    void deleteRole(const std::string& organizationId, const std::string& roleId) override;
    port::ApiResult<std::vector<port::Grant>> listGrants(const std::string& organizationId,
                                                         const std::string& scopeType,
                                                         const std::string& scopeId) override;
    port::ApiResult<port::Grant> createGrant(const std::string& organizationId,
                                             const port::GrantDraft& draft) override;
    port::ApiResult<port::Grant> updateGrant(const std::string& organizationId,
                                             const std::string& grantId,
                                             const port::GrantDraft& draft) override;
    void revokeGrant(const std::string& organizationId, const std::string& grantId) override;
    port::ApiResult<port::EffectivePermissions> getEffectivePermissions(
        const std::string& organizationId, const std::string& principalType,
        const std::string& principalId, const std::string& resourceType,
        const std::string& resourceId) override;
    port::ApiResult<std::vector<port::Principal>> searchPrincipals(
        const std::string& organizationId, const std::string& query) override;

    // Projects, repositories, actions
    port::ApiResult<std::vector<port::Project>> listProjects() override;
    port::ApiResult<port::Project> getProject(const std::string& projectId) override;
    port::ApiResult<port::Project> createProject(const std::string& name,
                                                 bool gitRepositoryEnabled) override;
    port::ApiResult<port::Project> updateProject(const std::string& projectId,
                                                 const port::ProjectUpdate& update) override;
    void deleteProject(const std::string& projectId) override;
    port::ApiResult<port::Project> enableGitRepository(const std::string& projectId) override;
    port::ApiResult<port::RepositoryTree> listRepositoryTree(const std::string& projectId,
                                                             const std::string& path) override;
    port::ApiResult<std::vector<port::Action>> listActions() override;

    // Container registry
    port::ApiResult<port::Registry> getRegistry(const std::string& projectId) override;
    port::ApiResult<port::Registry> enableRegistry(const std::string& projectId) override;
    port::ApiResult<port::Registry> updateRegistry(const std::string& projectId,
                                                   const port::RegistryUpdate& update) override;
    port::ApiResult<port::RegistryCleanupResult> cleanupRegistry(const std::string& projectId,
                                                                 std::int32_t keep,
                                                                 bool apply) override;
    port::ApiResult<std::vector<port::RegistryRepository>> listRegistryRepositories(
        const std::string& projectId) override;
    port::ApiResult<std::vector<port::RegistryToken>> listRegistryTokens(
        const std::string& projectId) override;
    port::ApiResult<port::RegistryToken> createRegistryToken(
        const std::string& projectId, const port::RegistryTokenDraft& draft) override;
    void revokeRegistryToken(const std::string& projectId, const std::string& tokenId) override;
    void disableRegistry(const std::string& projectId) override;

    // Pipelines and pull requests
    port::ApiResult<std::vector<port::Pipeline>> listPipelines() override;
    port::ApiResult<port::Pipeline> getPipeline(const std::string& pipelineId) override;
    port::ApiResult<port::Pipeline> createPipeline(const std::string& name,
                                                   const std::string& projectId) override;
    void setPipelineSecretGroup(const std::string& pipelineId,
                                const std::optional<std::string>& secretGroupId) override;
    void setPipelineVariableGroup(const std::string& pipelineId,
                                  const std::optional<std::string>& variableGroupId) override;
    void setPipelineContinueOnError(const std::string& pipelineId, bool continueOnError) override;
    void setPipelineRunner(const std::string& pipelineId,
                           const std::string& runnerProfileCode) override;
    void deletePipeline(const std::string& pipelineId) override;
    port::ApiResult<port::SourceValidation> validatePipelineSource(
        const std::string& source) override;
    port::ApiResult<port::PipelineEditorState> getPipelineEditor(
        const std::string& pipelineId) override;
    port::ApiResult<port::PullRequest> createPipelinePullRequest(
        const std::string& pipelineId, const std::string& title, const std::string& description,
        const std::string& branch, const std::string& source) override;
    port::ApiResult<port::PullRequest> updatePipelinePullRequest(
        const std::string& pipelineId, const std::string& pullRequestId, const std::string& title,
        const std::string& source) override;
    port::ApiResult<std::vector<port::PullRequest>> listPullRequests(
        const std::string& repositoryId, const std::string& status) override;
    port::ApiResult<port::PullRequestDetail> getPullRequest(
        const std::string& pullRequestId) override;
    port::ApiResult<port::PullRequest> mergePullRequest(const std::string& pullRequestId,
                                                        const std::string& message) override;
    port::ApiResult<port::PullRequest> closePullRequest(const std::string& pullRequestId) override;
    port::ApiResult<port::PipelineEditorState> commitPipelineSource(
        const std::string& pipelineId, const std::string& source, const std::string& message,
        const std::string& expectedCommitSha) override;

    // Variable and secret groups. The set and unset operations read the group first and send
    // back its full list, so a concurrent change between the two requests is overwritten.
    port::ApiResult<std::vector<port::VariableGroup>> listVariableGroups() override;
    port::ApiResult<port::VariableGroup> getVariableGroup(const std::string& groupId) override;
    port::ApiResult<port::VariableGroup> createVariableGroup(
        const std::string& name, const std::string& description) override;
    port::ApiResult<port::VariableGroup> setVariable(const std::string& groupId,
                                                     const std::string& name,
                                                     const std::string& value) override;
    port::ApiResult<port::VariableGroup> unsetVariable(const std::string& groupId,
                                                       const std::string& name) override;
    void deleteVariableGroup(const std::string& groupId) override;
    port::ApiResult<std::vector<port::SecretGroup>> listSecretGroups() override;
    port::ApiResult<port::SecretGroup> getSecretGroup(const std::string& groupId) override;
    port::ApiResult<port::SecretGroup> createSecretGroup(const std::string& name,
                                                         const std::string& description) override;
    port::ApiResult<port::SecretGroup> setSecret(const std::string& groupId,
                                                 const std::string& name,
                                                 const std::string& value) override;
    port::ApiResult<port::SecretGroup> unsetSecret(const std::string& groupId,
                                                   const std::string& name) override;
    void deleteSecretGroup(const std::string& groupId) override;

    // Deployment agents and targets
    port::ApiResult<std::vector<port::DeploymentAgent>> listDeploymentAgents() override;
    port::ApiResult<port::EnrollmentToken> createEnrollmentToken(
        const std::string& agentName, std::optional<std::uint64_t> expiresInSeconds) override;
    void deleteDeploymentAgent(const std::string& agentId) override;
    port::ApiResult<std::vector<port::DeploymentTarget>> listDeploymentTargets() override;
    port::ApiResult<port::DeploymentTarget> getDeploymentTarget(
        const std::string& targetId) override;
    port::ApiResult<port::DeploymentTarget> createDeploymentTarget(
        const port::DeploymentTargetDraft& draft) override;
    port::ApiResult<port::DeploymentTarget> updateDeploymentTarget(
        const std::string& targetId, std::int32_t revision,
        const port::DeploymentTargetDraft& draft) override;
    void deleteDeploymentTarget(const std::string& targetId) override;
    port::ApiResult<port::DeploymentTarget> enableDeploymentTarget(
        const std::string& targetId) override;

    // Runs and dashboard
    port::ApiResult<port::Execution> startExecution(const std::string& pipelineId) override;
    port::ApiResult<std::vector<port::Execution>> listExecutions() override;
    port::ApiResult<std::vector<port::Execution>> listPipelineExecutions(
        const std::string& pipelineId) override;
    port::ApiResult<port::Execution> getExecution(const std::string& executionId) override;
    port::ApiResult<std::vector<port::ExecutionLogEntry>> getExecutionLogs(
        const std::string& executionId) override;
    port::ApiResult<std::vector<port::TestReport>> getExecutionTestReports(
        const std::string& executionId) override;
    void stopExecution(const std::string& executionId) override;
    port::ApiResult<port::DashboardStats> getDashboardStats() override;
    port::ApiResult<std::vector<port::RecentActivity>> getRecentActivity() override;
    port::ApiResult<std::vector<port::PipelineStatus>> getPipelinesStatus() override;

  private:
    std::unique_ptr<port::HttpTransport> transport_;
};

}  // namespace velmora::velm::infrastructure::http
