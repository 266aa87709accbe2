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
    records::ApiResult<records::AuthSession> login(const std::string& email,
                                                   const std::string& password) override;
    records::ApiResult<records::BrowserLoginChallenge> requestBrowserLogin(
        const std::string& state, const std::string& codeChallenge) override;
    records::ApiResult<records::BrowserLoginPollResult> pollBrowserLogin(
        const records::BrowserLoginTokenRequest& request) override;
    records::ApiResult<records::AuthSession> signup(const records::SignupRequest& request) override;
    records::ApiResult<records::User> getCurrentUser() override;

    // Workspaces, organizations, teams
    records::ApiResult<std::vector<records::Workspace>> listWorkspaces() override;
    records::ApiResult<records::Workspace> createWorkspace(const std::string& name,
                                                           const std::string& slug) override;
    records::ApiResult<records::Workspace> renameWorkspace(const std::string& workspaceId,
                                                           const std::string& name) override;
    records::ApiResult<std::vector<records::Organization>> listOrganizations() override;
    records::ApiResult<records::Organization> getOrganization(
        const std::string& organizationId) override;
    records::ApiResult<records::Organization> createOrganization(const std::string& name,
                                                                 const std::string& slug) override;
    records::ApiResult<records::Organization> renameOrganization(const std::string& organizationId,
                                                                 const std::string& name) override;
    records::ApiResult<std::vector<records::Team>> listTeams(
        const std::string& organizationId) override;
    records::ApiResult<records::Team> getTeam(const std::string& organizationId,
                                              const std::string& teamId) override;
    records::ApiResult<records::Team> createTeam(const std::string& organizationId,
                                                 const std::string& name,
                                                 const std::string& slug) override;
    records::ApiResult<records::Team> renameTeam(const std::string& organizationId,
                                                 const std::string& teamId,
                                                 const std::string& name) override;
    records::ApiResult<std::vector<records::TeamMember>> listTeamMembers(
        const std::string& organizationId, const std::string& teamId) override;
    records::ApiResult<records::TeamMember> addTeamMember(const std::string& organizationId,
                                                          const std::string& teamId,
                                                          const std::string& email) override;
    void removeTeamMember(const std::string& organizationId, const std::string& teamId,
                          const std::string& userId) override;

    // Access control
    records::ApiResult<records::AuthorizationCatalog> getAuthorizationCatalog() override;
    records::ApiResult<records::Capabilities> getCapabilities(
        const std::string& resourceType, const std::string& resourceId) override;
    records::ApiResult<records::AuthorizationDecision> getAuthorizationDecision(
        const std::string& permission, const std::string& resourceType,
        const std::string& resourceId) override;
    records::ApiResult<std::vector<records::Role>> listRoles(
        const std::string& organizationId) override;
    records::ApiResult<records::Role> getRole(const std::string& organizationId,
                                              const std::string& roleId) override;
    records::ApiResult<records::RolePreview> previewRole(const std::string& organizationId,
                                                         const records::RoleDraft& draft) override;
    records::ApiResult<records::Role> createRole(const std::string& organizationId,
                                                 const records::RoleDraft& draft) override;
    records::ApiResult<records::Role> updateRole(const std::string& organizationId,
                                                 const std::string& roleId,
                                                 const records::RoleDraft& draft) override;
    records::ApiResult<records::Role> duplicateRole(const std::string& organizationId,
                                                    const std::string& roleId,
                                                    const std::string& name,
                                                    const std::string& description) override;
    void deleteRole(const std::string& organizationId, const std::string& roleId) override;
    records::ApiResult<std::vector<records::Grant>> listGrants(const std::string& organizationId,
                                                               const std::string& scopeType,
                                                               const std::string& scopeId) override;
    records::ApiResult<records::Grant> createGrant(const std::string& organizationId,
                                                   const records::GrantDraft& draft) override;
    records::ApiResult<records::Grant> updateGrant(const std::string& organizationId,
                                                   const std::string& grantId,
                                                   const records::GrantDraft& draft) override;
    void revokeGrant(const std::string& organizationId, const std::string& grantId) override;
    records::ApiResult<records::EffectivePermissions> getEffectivePermissions(
        const std::string& organizationId, const std::string& principalType,
        const std::string& principalId, const std::string& resourceType,
        const std::string& resourceId) override;
    records::ApiResult<std::vector<records::Principal>> searchPrincipals(
        const std::string& organizationId, const std::string& query) override;

    // Projects, repositories, actions
    records::ApiResult<std::vector<records::Project>> listProjects() override;
    records::ApiResult<records::Project> getProject(const std::string& projectId) override;
    records::ApiResult<records::Project> createProject(const std::string& name,
                                                       bool gitRepositoryEnabled) override;
    records::ApiResult<records::Project> updateProject(
        const std::string& projectId, const records::ProjectUpdate& update) override;
    void deleteProject(const std::string& projectId) override;
    records::ApiResult<records::Project> enableGitRepository(const std::string& projectId) override;
    records::ApiResult<records::RepositoryTree> listRepositoryTree(
        const std::string& projectId, const std::string& path) override;
    records::ApiResult<std::vector<records::Action>> listActions() override;

    // Container registry
    records::ApiResult<records::Registry> getRegistry(const std::string& projectId) override;
    records::ApiResult<records::Registry> enableRegistry(const std::string& projectId) override;
    records::ApiResult<records::Registry> updateRegistry(
        const std::string& projectId, const records::RegistryUpdate& update) override;
    records::ApiResult<records::RegistryCleanupResult> cleanupRegistry(const std::string& projectId,
                                                                       std::int32_t keep,
                                                                       bool apply) override;
    records::ApiResult<std::vector<records::RegistryRepository>> listRegistryRepositories(
        const std::string& projectId) override;
    records::ApiResult<std::vector<records::RegistryToken>> listRegistryTokens(
        const std::string& projectId) override;
    records::ApiResult<records::RegistryToken> createRegistryToken(
        const std::string& projectId, const records::RegistryTokenDraft& draft) override;
    void revokeRegistryToken(const std::string& projectId, const std::string& tokenId) override;
    void disableRegistry(const std::string& projectId) override;

    // Pipelines and pull requests
    records::ApiResult<std::vector<records::Pipeline>> listPipelines() override;
    records::ApiResult<records::Pipeline> getPipeline(const std::string& pipelineId) override;
    records::ApiResult<records::Pipeline> createPipeline(const std::string& name,
                                                         const std::string& projectId) override;
    void setPipelineSecretGroup(const std::string& pipelineId,
                                const std::optional<std::string>& secretGroupId) override;
    void setPipelineVariableGroup(const std::string& pipelineId,
                                  const std::optional<std::string>& variableGroupId) override;
    void setPipelineContinueOnError(const std::string& pipelineId, bool continueOnError) override;
    void setPipelineRunner(const std::string& pipelineId,
                           const std::string& runnerProfileCode) override;
    void deletePipeline(const std::string& pipelineId) override;
    records::ApiResult<records::SourceValidation> validatePipelineSource(
        const std::string& source) override;
    records::ApiResult<records::PipelineEditorState> getPipelineEditor(
        const std::string& pipelineId) override;
    records::ApiResult<records::PullRequest> createPipelinePullRequest(
        const std::string& pipelineId, const std::string& title, const std::string& description,
        const std::string& branch, const std::string& source) override;
    records::ApiResult<records::PullRequest> updatePipelinePullRequest(
        const std::string& pipelineId, const std::string& pullRequestId, const std::string& title,
        const std::string& source) override;
    records::ApiResult<std::vector<records::PullRequest>> listPullRequests(
        const std::string& repositoryId, const std::string& status) override;
    records::ApiResult<records::PullRequestDetail> getPullRequest(
        const std::string& pullRequestId) override;
    records::ApiResult<records::PullRequest> mergePullRequest(const std::string& pullRequestId,
                                                              const std::string& message) override;
    records::ApiResult<records::PullRequest> closePullRequest(
        const std::string& pullRequestId) override;
    records::ApiResult<records::PipelineEditorState> commitPipelineSource(
        const std::string& pipelineId, const std::string& source, const std::string& message,
        const std::string& expectedCommitSha) override;

    // Variable and secret groups. The set and unset operations read the group first and send
    // back its full list, so a concurrent change between the two requests is overwritten.
    records::ApiResult<std::vector<records::VariableGroup>> listVariableGroups() override;
    records::ApiResult<records::VariableGroup> getVariableGroup(
        const std::string& groupId) override;
    records::ApiResult<records::VariableGroup> createVariableGroup(
        const std::string& name, const std::string& description) override;
    records::ApiResult<records::VariableGroup> setVariable(const std::string& groupId,
                                                           const std::string& name,
                                                           const std::string& value) override;
    records::ApiResult<records::VariableGroup> unsetVariable(const std::string& groupId,
                                                             const std::string& name) override;
    void deleteVariableGroup(const std::string& groupId) override;
    records::ApiResult<std::vector<records::SecretGroup>> listSecretGroups() override;
    records::ApiResult<records::SecretGroup> getSecretGroup(const std::string& groupId) override;
    records::ApiResult<records::SecretGroup> createSecretGroup(
        const std::string& name, const std::string& description) override;
    records::ApiResult<records::SecretGroup> setSecret(const std::string& groupId,
                                                       const std::string& name,
                                                       const std::string& value) override;
    records::ApiResult<records::SecretGroup> unsetSecret(const std::string& groupId,
                                                         const std::string& name) override;
    void deleteSecretGroup(const std::string& groupId) override;

    // Deployment agents and targets
    records::ApiResult<std::vector<records::DeploymentAgent>> listDeploymentAgents() override;
    records::ApiResult<records::EnrollmentToken> createEnrollmentToken(
        const std::string& agentName, std::optional<std::uint64_t> expiresInSeconds) override;
    void deleteDeploymentAgent(const std::string& agentId) override;
    records::ApiResult<std::vector<records::DeploymentTarget>> listDeploymentTargets() override;
    records::ApiResult<records::DeploymentTarget> getDeploymentTarget(
        const std::string& targetId) override;
    records::ApiResult<records::DeploymentTarget> createDeploymentTarget(
        const records::DeploymentTargetDraft& draft) override;
    records::ApiResult<records::DeploymentTarget> updateDeploymentTarget(
        const std::string& targetId, std::int32_t revision,
        const records::DeploymentTargetDraft& draft) override;
    void deleteDeploymentTarget(const std::string& targetId) override;
    records::ApiResult<records::DeploymentTarget> enableDeploymentTarget(
        const std::string& targetId) override;

    // Runs and dashboard
    records::ApiResult<records::Execution> startExecution(const std::string& pipelineId) override;
    records::ApiResult<std::vector<records::Execution>> listExecutions() override;
    records::ApiResult<std::vector<records::Execution>> listPipelineExecutions(
        const std::string& pipelineId) override;
    records::ApiResult<records::Execution> getExecution(const std::string& executionId) override;
    records::ApiResult<std::vector<records::ExecutionLogEntry>> getExecutionLogs(
        const std::string& executionId) override;
    records::ApiResult<std::vector<records::TestReport>> getExecutionTestReports(
        const std::string& executionId) override;
    void stopExecution(const std::string& executionId) override;
    records::ApiResult<records::DashboardStats> getDashboardStats() override;
    records::ApiResult<std::vector<records::RecentActivity>> getRecentActivity() override;
    records::ApiResult<std::vector<records::PipelineStatus>> getPipelinesStatus() override;

  private:
    std::unique_ptr<port::HttpTransport> transport_;
};

}  // namespace velmora::velm::infrastructure::http
