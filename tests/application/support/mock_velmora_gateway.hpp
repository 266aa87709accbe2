/*
 * Gathers operations from many areas of the service into one mock, from sign-in and teams to
 * pipelines and executions, so that one object can carry all the expectations of a test. A call is
 * matched by gMock against the expectations set for that method, and the chosen action supplies
 * the ApiResult. Many of the signatures are repeated in the single-family mocks, so a change to
 * such an operation has to be made in both places.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/velmora_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;

using namespace records;

/// A gateway whose every operation is a mock; unexpected calls fail the test.
class MockVelmoraGateway : public VelmoraGateway {
  public:
    // Out of line, in mock_velmora_gateway.cpp: the mock's vtable and its hundred mocked
    // operations are then compiled once instead of in every test file that includes this.
    MockVelmoraGateway();
    // gMock verifies unmet expectations when the mock is destroyed. The override compiles because
    // the base destructor is virtual, so deletion through a base pointer still reaches that check.
    ~MockVelmoraGateway() override;

    // Both parameters are strings, so give them different values in an expectation; otherwise a
    // swapped call would match.
    MOCK_METHOD(ApiResult<AuthSession>, login, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<BrowserLoginChallenge>, requestBrowserLogin,
                (const std::string&, const std::string&), (override));
    // Matching the request by value needs an equality operator on its type; a Field matcher on
    // single members does not. Chained WillOnce actions can answer successive polls differently.
    MOCK_METHOD(ApiResult<BrowserLoginPollResult>, pollBrowserLogin,
                (const BrowserLoginTokenRequest&), (override));
    MOCK_METHOD(ApiResult<AuthSession>, signup, (const SignupRequest&), (override));
    // The empty parentheses are a required macro argument for a method without parameters. With
    // nothing to match, an expectation here can fix just the result and the number of calls.
    MOCK_METHOD(ApiResult<User>, getCurrentUser, (), (override));
    MOCK_METHOD(ApiResult<std::vector<Workspace>>, listWorkspaces, (), (override));
    MOCK_METHOD(ApiResult<Workspace>, createWorkspace, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<Workspace>, renameWorkspace, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<Organization>>, listOrganizations, (), (override));
    MOCK_METHOD(ApiResult<Organization>, getOrganization, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Organization>, createOrganization,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<Organization>, renameOrganization,
                (const std::string&, const std::string&), (override));
    // The team commands pass the organization's id, not the text the user typed: "Acme" on the
    // command line becomes "org-1" in the team tests.
    MOCK_METHOD(ApiResult<std::vector<Team>>, listTeams, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Team>, getTeam, (const std::string&, const std::string&), (override));
    // The order is organization id, team name, slug. When the user gives no slug the command sends
    // an empty string, as in createTeam("org-1", "Core", ""), so an expectation must match "" and
    // not leave the argument out.
    MOCK_METHOD(ApiResult<Team>, createTeam,
                (const std::string&, const std::string&, const std::string&), (override));
    // Organization id, team id, then the new name, for example ("org-1", "team-1", "Platform").
    MOCK_METHOD(ApiResult<Team>, renameTeam,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<TeamMember>>, listTeamMembers,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<TeamMember>, addTeamMember,
                (const std::string&, const std::string&, const std::string&), (override));
    // Returns void, so an expectation needs no Return; the call count and the three ids carry the
    // check.
    MOCK_METHOD(void, removeTeamMember,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<AuthorizationCatalog>, getAuthorizationCatalog, (), (override));
    MOCK_METHOD(ApiResult<Capabilities>, getCapabilities, (const std::string&, const std::string&),
                (override));
    // Takes one string more than getCapabilities and returns a different result type, so the two
    // expectations are not interchangeable.
    MOCK_METHOD(ApiResult<AuthorizationDecision>, getAuthorizationDecision,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Role>>, listRoles, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Role>, getRole, (const std::string&, const std::string&), (override));
    // Takes the same parameters as createRole but returns a RolePreview. A test can tell a preview
    // from a real creation by expecting this call and giving createRole Times(0).
    MOCK_METHOD(ApiResult<RolePreview>, previewRole, (const std::string&, const RoleDraft&),
                (override));
    MOCK_METHOD(ApiResult<Role>, createRole, (const std::string&, const RoleDraft&), (override));
    MOCK_METHOD(ApiResult<Role>, updateRole,
                (const std::string&, const std::string&, const RoleDraft&), (override));
    // Four strings in a row give the compiler no means of spotting a wrong order, so use four
    // different values when matching.
    MOCK_METHOD(ApiResult<Role>, duplicateRole,
                (const std::string&, const std::string&, const std::string&, const std::string&),
                (override));
    MOCK_METHOD(void, deleteRole, (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Grant>>, listGrants,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<Grant>, createGrant, (const std::string&, const GrantDraft&), (override));
    // The extra string before the draft separates this from createGrant; both return a Grant, so
    // the reply does not show which was called.
    MOCK_METHOD(ApiResult<Grant>, updateGrant,
                (const std::string&, const std::string&, const GrantDraft&), (override));
    MOCK_METHOD(void, revokeGrant, (const std::string&, const std::string&), (override));
    // The longest run of strings in this mock. An underscore matcher in one position accepts
    // whatever arrives there, so spell out the positions a test is about.
    MOCK_METHOD(ApiResult<EffectivePermissions>, getEffectivePermissions,
                (const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<Principal>>, searchPrincipals,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Project>>, listProjects, (), (override));
    MOCK_METHOD(ApiResult<Project>, getProject, (const std::string&), (override));
    // The second argument accepts a pointer by implicit conversion to bool, so createProject("a",
    // "b") compiles and passes true.
    MOCK_METHOD(ApiResult<Project>, createProject, (const std::string&, bool), (override));
    MOCK_METHOD(ApiResult<Project>, updateProject, (const std::string&, const ProjectUpdate&),
                (override));
    MOCK_METHOD(void, deleteProject, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Project>, enableGitRepository, (const std::string&), (override));
    // Returns one RepositoryTree, not a vector as the list operations around it do, so a prepared
    // reply must be built as that single object.
    MOCK_METHOD(ApiResult<RepositoryTree>, listRepositoryTree,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Action>>, listActions, (), (override));
    MOCK_METHOD(ApiResult<Registry>, getRegistry, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Registry>, enableRegistry, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Registry>, updateRegistry, (const std::string&, const RegistryUpdate&),
                (override));
    // Integer before bool: a swapped call such as (id, true, 5) can compile, turning into 1 and
    // true.
    MOCK_METHOD(ApiResult<RegistryCleanupResult>, cleanupRegistry,
                (const std::string&, std::int32_t, bool), (override));
    MOCK_METHOD(ApiResult<std::vector<RegistryRepository>>, listRegistryRepositories,
                (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<RegistryToken>>, listRegistryTokens, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<RegistryToken>, createRegistryToken,
                (const std::string&, const RegistryTokenDraft&), (override));
    // Revoking needs two strings, while disableRegistry below takes one.
    MOCK_METHOD(void, revokeRegistryToken, (const std::string&, const std::string&), (override));
    MOCK_METHOD(void, disableRegistry, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Pipeline>>, listPipelines, (), (override));
    MOCK_METHOD(ApiResult<Pipeline>, getPipeline, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Pipeline>, createPipeline, (const std::string&, const std::string&),
                (override));
    // Clearing and setting go through the same method: std::nullopt is the value that carries no
    // string, and it does not equal an optional holding "". The same holds for
    // setPipelineVariableGroup.
    MOCK_METHOD(void, setPipelineSecretGroup,
                (const std::string&, const std::optional<std::string>&), (override));
    MOCK_METHOD(void, setPipelineVariableGroup,
                (const std::string&, const std::optional<std::string>&), (override));
    // The flag is passed as a value, not toggled, so turning the setting on and turning it off are
    // told apart by matching true or false.
    MOCK_METHOD(void, setPipelineContinueOnError, (const std::string&, bool), (override));
    MOCK_METHOD(void, setPipelineRunner, (const std::string&, const std::string&), (override));
    MOCK_METHOD(void, deletePipeline, (const std::string&), (override));
    MOCK_METHOD(ApiResult<SourceValidation>, validatePipelineSource, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<PipelineEditorState>, getPipelineEditor, (const std::string&),
                (override));
    // Five strings here against four in updatePipelinePullRequest. Both return a PullRequest, so
    // one prepared reply can serve either expectation.
    MOCK_METHOD(ApiResult<PullRequest>, createPipelinePullRequest,
                (const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&),
                (override));
    MOCK_METHOD(ApiResult<PullRequest>, updatePipelinePullRequest,
                (const std::string&, const std::string&, const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<PullRequest>>, listPullRequests,
                (const std::string&, const std::string&), (override));
    // Returns PullRequestDetail, whereas listing, merging and closing deal in PullRequest; a reply
    // built for one does not fit the other.
    MOCK_METHOD(ApiResult<PullRequestDetail>, getPullRequest, (const std::string&), (override));
    MOCK_METHOD(ApiResult<PullRequest>, mergePullRequest, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<PullRequest>, closePullRequest, (const std::string&), (override));
    // Returns the same type as getPipelineEditor, so a test can give the two calls different
    // states to show which one the command used.
    MOCK_METHOD(ApiResult<PipelineEditorState>, commitPipelineSource,
                (const std::string&, const std::string&, const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<VariableGroup>>, listVariableGroups, (), (override));
    MOCK_METHOD(ApiResult<VariableGroup>, getVariableGroup, (const std::string&), (override));
    MOCK_METHOD(ApiResult<VariableGroup>, createVariableGroup,
                (const std::string&, const std::string&), (override));
    // Yields the whole VariableGroup, not the one variable, so the prepared reply should be the
    // group as it stands after the change.
    MOCK_METHOD(ApiResult<VariableGroup>, setVariable,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<VariableGroup>, unsetVariable, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(void, deleteVariableGroup, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<SecretGroup>>, listSecretGroups, (), (override));
    MOCK_METHOD(ApiResult<SecretGroup>, getSecretGroup, (const std::string&), (override));
    MOCK_METHOD(ApiResult<SecretGroup>, createSecretGroup, (const std::string&, const std::string&),
                (override));
    // Same parameter shape as setVariable but a SecretGroup result, which keeps replies for the
    // two kinds of group from being mixed up.
    MOCK_METHOD(ApiResult<SecretGroup>, setSecret,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<SecretGroup>, unsetSecret, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(void, deleteSecretGroup, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<DeploymentAgent>>, listDeploymentAgents, (), (override));
    // Zero and "not given" stay distinct: an expectation of std::nullopt does not match an engaged
    // optional holding 0.
    MOCK_METHOD(ApiResult<EnrollmentToken>, createEnrollmentToken,
                (const std::string&, std::optional<std::uint64_t>), (override));
    MOCK_METHOD(void, deleteDeploymentAgent, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<DeploymentTarget>>, listDeploymentTargets, (), (override));
    MOCK_METHOD(ApiResult<DeploymentTarget>, getDeploymentTarget, (const std::string&), (override));
    MOCK_METHOD(ApiResult<DeploymentTarget>, createDeploymentTarget, (const DeploymentTargetDraft&),
                (override));
    // The integer comes second, ahead of the draft. Unlike creation, which takes the draft alone,
    // an update names its target in the first argument.
    MOCK_METHOD(ApiResult<DeploymentTarget>, updateDeploymentTarget,
                (const std::string&, std::int32_t, const DeploymentTargetDraft&), (override));
    MOCK_METHOD(void, deleteDeploymentTarget, (const std::string&), (override));
    MOCK_METHOD(ApiResult<DeploymentTarget>, enableDeploymentTarget, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<Execution>, startExecution, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Execution>>, listExecutions, (), (override));
    // A separate name, not an overload of listExecutions, so EXPECT_CALL needs no help to choose
    // between them.
    MOCK_METHOD(ApiResult<std::vector<Execution>>, listPipelineExecutions, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<Execution>, getExecution, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<ExecutionLogEntry>>, getExecutionLogs, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<TestReport>>, getExecutionTestReports, (const std::string&),
                (override));
    // No result comes back, so a test that needs to see the stopped state must script it in a
    // later getExecution reply.
    MOCK_METHOD(void, stopExecution, (const std::string&), (override));
    MOCK_METHOD(ApiResult<DashboardStats>, getDashboardStats, (), (override));
    MOCK_METHOD(ApiResult<std::vector<RecentActivity>>, getRecentActivity, (), (override));
    MOCK_METHOD(ApiResult<std::vector<PipelineStatus>>, getPipelinesStatus, (), (override));
};

}  // namespace velmora::velm::application::testing
