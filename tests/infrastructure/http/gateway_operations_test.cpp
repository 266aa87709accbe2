// Every single-exchange operation against the request it must send: this table is the
// operations' wire contract.

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "application/port/api_error.hpp"
#include "gateway_fixture.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

using port::HttpMethod;
using Call = std::function<std::optional<std::string>(HttpVelmoraGateway&)>;

// Wraps a gateway call so that it yields the raw reply text kept in its result:
// DATA(auth().getCurrentUser()) becomes a lambda returning g.auth().getCurrentUser().rawJson. The
// macro takes one argument, so commas in expr have to sit inside parentheses, as they do within a
// call's argument list; braces alone would not protect them. The expression runs when the lambda
// is called, not when the table is built, so drafts such as roleDraft() are made afresh for each
// call.
#define DATA(expr) \
    [](HttpVelmoraGateway& g) -> std::optional<std::string> { return g.expr.rawJson; }
// Runs the call, drops whatever it returns and yields nullopt, which the first test reads as an
// operation without a result. It also fits operations that do return data, which is how the
// empty-identifier table uses it.
#define NONE(expr)                                            \
    [](HttpVelmoraGateway& g) -> std::optional<std::string> { \
        g.expr;                                               \
        return std::nullopt;                                  \
    }

// One row of the wire table: a call, the request it must produce and the reply it is given. Rows
// are filled by position, so a moved field means changing every row; path, body and reply are all
// strings, and swapping two of them would still compile.
struct OperationCase {
    const char* name;
    // Takes the gateway as a parameter instead of capturing one, because the table is built before
    // any fixture exists and each test brings its own gateway.
    Call call;
    // Stated per row, as it does not follow from the operation's name: renameWorkspace and
    // renameOrganization use PATCH, renameTeam uses PUT, and updatePipelinePullRequest uses POST
    // on the same path as createPipelinePullRequest.
    HttpMethod method;
    // Path and query exactly as sent, already percent-encoded. A slash inside an identifier has to
    // be escaped or it would split the segment: "org/ä" becomes org%2F%C3%A4, with ä as its two
    // UTF-8 bytes, and the search text ann&x=1 becomes ann%26x%3D1. Empty query values differ by
    // operation: getCapabilities still sends resourceId=, searchPrincipals leaves out query, and
    // listGrants drops both scope parameters when scopeId is empty.
    std::string path;
    // Exact JSON text, or empty for a request without a body; "{}" is a body and brings a
    // Content-Type header with it. Empty arguments are not treated alike everywhere: an empty slug
    // or expected commit is sent as null, while the empty description in duplicateRole and
    // createSecretGroup stays "".
    std::string body;
    std::string reply;
};

// Many operations share this reply, so each of them has to accept a record with just a numeric id
// and a name.
const std::string kRecord = R"({"id":42,"name":"n"})";
// Mixes a numeric and a string id in one array, so list operations have to cope with both forms
// and with entries that carry no other field.
const std::string kList = R"([{"id":42},{"id":"b"}])";
// Operations without a result must not even look at the body.
const std::string kIgnored = "<html>ignored</html>";
const std::string kSession = R"({"id":"u1","velmora-token":"tok"})";
const std::string kEditor = R"({"revision":3,"source":{"validSource":"a"}})";

// Used by previewRole, createRole and updateRole, which must all send kRoleBody; a change here
// needs the same change there. The empty assignableScopeTypes checks that an empty list is sent as
// [] and not left out. Designated initializers must follow the member order of RoleDraft.
records::RoleDraft roleDraft() {
    return {.name = "Dev",
            .description = "d",
            .permissions = {"p.read", "p.write"},
            .assignableScopeTypes = {},
            .expectedVersion = 4};
}

// Used by createGrant and updateGrant with kGrantBody as the expected body. The unset expiresAt
// must reach the wire as an explicit null, and expectedRevision 9 as a number.
records::GrantDraft grantDraft() {
    return {.principalType = "user",
            .principalId = "u1",
            .roleId = "r1",
            .scopeType = "project",
            .scopeId = "p1",
            .expiresAt = std::nullopt,
            .expectedRevision = 9};
}

// The configuration is JSON text with its keys unsorted at both levels. The request must carry it
// as a nested object, not as a quoted string, so {"z":1,"a":{"y":2,"b":3}} turns into
// {"a":{"b":3,"y":2},"z":1} in kTargetBody. The unset agentId is sent as null.
records::DeploymentTargetDraft targetDraft() {
    return {.agentId = std::nullopt,
            .name = "web",
            .referenceName = "web-ref",
            .targetKind = "docker",
            .updateStrategy = "rolling",
            .configuration = R"({"z":1,"a":{"y":2,"b":3}})"};
}

// Sets two fields and leaves the rest of the update untouched. The expected body holds just those
// two, so an untouched field is omitted and not sent as null, while requirePullRequest set to
// false is still sent. An update with nothing set gives {}.
records::ProjectUpdate renameProjectUpdate() {
    records::ProjectUpdate update;
    update.name = "web2";
    update.requirePullRequest = false;
    return update;
}

records::RegistryUpdate registryUpdate() {
    records::RegistryUpdate update;
    update.visibility = "private";
    update.quotaBytes = 1024;
    return update;
}

// Bodies are compared as text, so key order and the absence of spaces matter. Keys stand in
// alphabetical order here and in the other expected bodies, and a new key has to be put in its
// sorted place.
const std::string kRoleBody =
    R"({"assignableScopeTypes":[],"description":"d","expectedVersion":4,"name":"Dev","permissions":["p.read","p.write"]})";
const std::string kGrantBody =
    R"({"expectedRevision":9,"expiresAt":null,"principalId":"u1","principalType":"user","roleId":"r1","scopeId":"p1","scopeType":"project"})";
// Body for createDeploymentTarget. The update row spells out its own copy because it adds
// "revision":7, taken from the call's second argument, between referenceName and targetKind.
const std::string kTargetBody =
    R"({"agentId":null,"configuration":{"a":{"b":3,"y":2},"z":1},"name":"web","referenceName":"web-ref","targetKind":"docker","updateStrategy":"rolling"})";

// Each row is run by two tests, once with its reply and once with a failed exchange. The reply and
// body constants are copied in while this array is initialised, so they must stay defined above
// it. An argument can be inverted on the wire: cleanupRegistry("p1", 3, false) must send
// "dryRun":true. One getOrganization row holds a non-ASCII letter, so the source has to be
// compiled as UTF-8 for the expected bytes to match.
const OperationCase kOperations[] = {
    // Users and sign-in
    {"login", DATA(auth().login("a@b.c", "pw")), HttpMethod::POST, "/api/v1/user/login",
     R"({"email":"a@b.c","password":"pw"})", kSession},
    {"requestBrowserLogin", DATA(auth().requestBrowserLogin("st", "ch")), HttpMethod::POST,
     "/api/v1/user/cli/login/request", R"({"codeChallenge":"ch","state":"st"})",
     R"({"authorizationCode":"c","state":"st","expiresInSeconds":60})"},
    {"pollBrowserLogin", DATA(auth().pollBrowserLogin({"code", "verifier", "st"})),
     HttpMethod::POST, "/api/v1/user/cli/token",
     R"({"authorizationCode":"code","codeVerifier":"verifier","state":"st"})", kSession},
    {"signup", DATA(auth().signup({"Ann", "a@b.c", "ann", "pw"})), HttpMethod::POST,
     "/api/v1/user/signup", R"({"email":"a@b.c","handle":"ann","name":"Ann","password":"pw"})",
     kSession},
    {"getCurrentUser", DATA(auth().getCurrentUser()), HttpMethod::GET, "/api/v1/user/me", "",
     kRecord},
    // Workspaces, organizations, teams
    {"listWorkspaces", DATA(workspaces().listWorkspaces()), HttpMethod::GET, "/api/workspaces", "",
     kList},
    {"createWorkspace", DATA(workspaces().createWorkspace("Main", "")), HttpMethod::POST,
     "/api/workspaces", R"({"name":"Main","slug":null})", kRecord},
    {"createWorkspace with slug", DATA(workspaces().createWorkspace("Main", "main")),
     HttpMethod::POST, "/api/workspaces", R"({"name":"Main","slug":"main"})", kRecord},
    {"renameWorkspace", DATA(workspaces().renameWorkspace("w 1", "New")), HttpMethod::PATCH,
     "/api/workspaces/w%201", R"({"name":"New"})", kRecord},
    {"listOrganizations", DATA(workspaces().listOrganizations()), HttpMethod::GET,
     "/api/organizations", "", kList},
    {"getOrganization", DATA(workspaces().getOrganization("org/ä")), HttpMethod::GET,
     "/api/organizations/org%2F%C3%A4", "", kRecord},
    {"createOrganization", DATA(workspaces().createOrganization("Acme", "")), HttpMethod::POST,
     "/api/organizations", R"({"name":"Acme","slug":null})", kRecord},
    {"renameOrganization", DATA(workspaces().renameOrganization("o1", "Acme")), HttpMethod::PATCH,
     "/api/organizations/o1", R"({"name":"Acme"})", kRecord},
    {"listTeams", DATA(workspaces().listTeams("o1")), HttpMethod::GET,
     "/api/organizations/o1/teams", "", kList},
    {"getTeam", DATA(workspaces().getTeam("o1", "t1")), HttpMethod::GET,
     "/api/organizations/o1/teams/t1", "", kRecord},
    {"createTeam", DATA(workspaces().createTeam("o1", "Ops", "ops")), HttpMethod::POST,
     "/api/organizations/o1/teams", R"({"name":"Ops","slug":"ops"})", kRecord},
    {"renameTeam", DATA(workspaces().renameTeam("o1", "t1", "Ops")), HttpMethod::PUT,
     "/api/organizations/o1/teams/t1", R"({"name":"Ops"})", kRecord},
    {"listTeamMembers", DATA(workspaces().listTeamMembers("o1", "t1")), HttpMethod::GET,
     "/api/organizations/o1/teams/t1/members", "", kList},
    {"addTeamMember", DATA(workspaces().addTeamMember("o1", "t1", "a@b.c")), HttpMethod::POST,
     "/api/organizations/o1/teams/t1/members", R"({"email":"a@b.c"})", kRecord},
    {"removeTeamMember", NONE(workspaces().removeTeamMember("o1", "t1", "u1")), HttpMethod::DELETE,
     "/api/organizations/o1/teams/t1/members/u1", "", kIgnored},
    // Access control
    {"getAuthorizationCatalog", DATA(access().getAuthorizationCatalog()), HttpMethod::GET,
     "/api/authorization/catalog", "", kRecord},
    {"getCapabilities", DATA(access().getCapabilities("project", "p 1")), HttpMethod::GET,
     "/api/authorization/capabilities?resourceType=project&resourceId=p%201", "", kRecord},
    {"getCapabilities empty id", DATA(access().getCapabilities("workspace", "")), HttpMethod::GET,
     "/api/authorization/capabilities?resourceType=workspace&resourceId=", "", kRecord},
    {"getAuthorizationDecision", DATA(access().getAuthorizationDecision("p.read", "project", "p1")),
     HttpMethod::GET,
     "/api/authorization/decision?permission=p.read&resourceType=project&resourceId=p1", "",
     kRecord},
    {"listRoles", DATA(access().listRoles("o1")), HttpMethod::GET,
     "/api/organizations/o1/authorization/roles", "", kList},
    {"getRole", DATA(access().getRole("o1", "r1")), HttpMethod::GET,
     "/api/organizations/o1/authorization/roles/r1", "", kRecord},
    {"previewRole", DATA(access().previewRole("o1", roleDraft())), HttpMethod::POST,
     "/api/organizations/o1/authorization/roles/preview", kRoleBody, kRecord},
    {"createRole", DATA(access().createRole("o1", roleDraft())), HttpMethod::POST,
     "/api/organizations/o1/authorization/roles", kRoleBody, kRecord},
    {"updateRole", DATA(access().updateRole("o1", "r1", roleDraft())), HttpMethod::PUT,
     "/api/organizations/o1/authorization/roles/r1", kRoleBody, kRecord},
    {"duplicateRole", DATA(access().duplicateRole("o1", "r1", "Copy", "")), HttpMethod::POST,
     "/api/organizations/o1/authorization/roles/r1/duplicate",
     R"({"description":"","name":"Copy"})", kRecord},
    {"deleteRole", NONE(access().deleteRole("o1", "r1")), HttpMethod::DELETE,
     "/api/organizations/o1/authorization/roles/r1", "", kIgnored},
    {"listGrants", DATA(access().listGrants("o1", "project", "p1")), HttpMethod::GET,
     "/api/organizations/o1/authorization/grants?scopeType=project&scopeId=p1", "", kList},
    {"listGrants half scope", DATA(access().listGrants("o1", "project", "")), HttpMethod::GET,
     "/api/organizations/o1/authorization/grants", "", kList},
    {"createGrant", DATA(access().createGrant("o1", grantDraft())), HttpMethod::POST,
     "/api/organizations/o1/authorization/grants", kGrantBody, kRecord},
    {"updateGrant", DATA(access().updateGrant("o1", "g1", grantDraft())), HttpMethod::PUT,
     "/api/organizations/o1/authorization/grants/g1", kGrantBody, kRecord},
    {"revokeGrant", NONE(access().revokeGrant("o1", "g1")), HttpMethod::DELETE,
     "/api/organizations/o1/authorization/grants/g1", "", kIgnored},
    {"getEffectivePermissions",
     DATA(access().getEffectivePermissions("o1", "user", "u1", "project", "")), HttpMethod::GET,
     "/api/organizations/o1/authorization/grants/"
     "effective?principalType=user&principalId=u1&resourceType=project&resourceId=",
     "", kRecord},
    {"searchPrincipals", DATA(access().searchPrincipals("o1", "ann&x=1")), HttpMethod::GET,
     "/api/organizations/o1/authorization/grants/principals?query=ann%26x%3D1", "", kList},
    {"searchPrincipals without query", DATA(access().searchPrincipals("o1", "")), HttpMethod::GET,
     "/api/organizations/o1/authorization/grants/principals", "", kList},
    // Projects, repositories, actions
    {"listProjects", DATA(projects().listProjects()), HttpMethod::GET, "/api/project", "", kList},
    {"getProject", DATA(projects().getProject("p1")), HttpMethod::GET, "/api/project/p1", "",
     kRecord},
    {"createProject", DATA(projects().createProject("web", true)), HttpMethod::POST, "/api/project",
     R"({"gitRepositoryEnabled":true,"name":"web"})", kRecord},
    {"updateProject", DATA(projects().updateProject("p1", renameProjectUpdate())), HttpMethod::PUT,
     "/api/project/p1", R"({"name":"web2","requirePullRequest":false})", kRecord},
    {"updateProject nothing", DATA(projects().updateProject("p1", {})), HttpMethod::PUT,
     "/api/project/p1", "{}", kRecord},
    {"deleteProject", NONE(projects().deleteProject("p1")), HttpMethod::DELETE, "/api/project/p1",
     "", kIgnored},
    {"enableGitRepository", DATA(projects().enableGitRepository("p1")), HttpMethod::POST,
     "/api/project/p1/git-repository", "", kRecord},
    {"listRepositoryTree", DATA(projects().listRepositoryTree("p1", "src/main")), HttpMethod::GET,
     "/api/project/p1/repository/tree?path=src%2Fmain", "", kRecord},
    {"listRepositoryTree root", DATA(projects().listRepositoryTree("p1", "")), HttpMethod::GET,
     "/api/project/p1/repository/tree?path=", "", kRecord},
    {"listActions", DATA(projects().listActions()), HttpMethod::GET, "/api/actions", "", kList},
    // Container registry
    {"getRegistry", DATA(registries().getRegistry("p1")), HttpMethod::GET,
     "/api/v1/projects/p1/registry", "", kRecord},
    {"enableRegistry", DATA(registries().enableRegistry("p1")), HttpMethod::POST,
     "/api/v1/projects/p1/registry", "{}", kRecord},
    {"updateRegistry", DATA(registries().updateRegistry("p1", registryUpdate())), HttpMethod::PATCH,
     "/api/v1/projects/p1/registry", R"({"quotaBytes":1024,"visibility":"private"})", kRecord},
    {"cleanupRegistry dry run", DATA(registries().cleanupRegistry("p1", 3, false)),
     HttpMethod::POST, "/api/v1/projects/p1/registry/cleanup", R"({"dryRun":true,"keep":3})",
     kRecord},
    {"cleanupRegistry apply", DATA(registries().cleanupRegistry("p1", 1, true)), HttpMethod::POST,
     "/api/v1/projects/p1/registry/cleanup", R"({"dryRun":false,"keep":1})", kRecord},
    {"listRegistryRepositories", DATA(registries().listRegistryRepositories("p1")), HttpMethod::GET,
     "/api/v1/projects/p1/registry/repositories", "", kList},
    {"listRegistryTokens", DATA(registries().listRegistryTokens("p1")), HttpMethod::GET,
     "/api/v1/projects/p1/registry/tokens", "", kList},
    {"createRegistryToken", DATA(registries().createRegistryToken("p1", {"ci", {}, std::nullopt})),
     HttpMethod::POST, "/api/v1/projects/p1/registry/tokens",
     R"({"expiresAt":null,"name":"ci","permissions":[]})", kRecord},
    {"createRegistryToken expiring",
     DATA(registries().createRegistryToken("p1", {"ci", {"pull"}, "2030"})), HttpMethod::POST,
     "/api/v1/projects/p1/registry/tokens",
     R"({"expiresAt":"2030","name":"ci","permissions":["pull"]})", kRecord},
    {"revokeRegistryToken", NONE(registries().revokeRegistryToken("p1", "k1")), HttpMethod::DELETE,
     "/api/v1/projects/p1/registry/tokens/k1", "", kIgnored},
    {"disableRegistry", NONE(registries().disableRegistry("p1")), HttpMethod::DELETE,
     "/api/v1/projects/p1/registry", "", kIgnored},
    // Pipelines and pull requests
    {"listPipelines", DATA(pipelines().listPipelines()), HttpMethod::GET,
     "/api/pipeline/list/simple", "", kList},
    {"getPipeline", DATA(pipelines().getPipeline("pl1")), HttpMethod::GET, "/api/pipeline/pl1", "",
     kRecord},
    {"createPipeline", DATA(pipelines().createPipeline("build", "p1")), HttpMethod::POST,
     "/api/pipeline", R"({"name":"build","projectId":"p1"})", kRecord},
    {"setPipelineSecretGroup", NONE(pipelines().setPipelineSecretGroup("pl1", "sg1")),
     HttpMethod::PUT, "/api/pipeline/pl1/secret-group", R"({"secretGroupId":"sg1"})", kIgnored},
    {"setPipelineSecretGroup cleared",
     NONE(pipelines().setPipelineSecretGroup("pl1", std::nullopt)), HttpMethod::PUT,
     "/api/pipeline/pl1/secret-group", R"({"secretGroupId":null})", kIgnored},
    {"setPipelineVariableGroup", NONE(pipelines().setPipelineVariableGroup("pl1", std::nullopt)),
     HttpMethod::PUT, "/api/pipeline/pl1/variable-group", R"({"variableGroupId":null})", kIgnored},
    {"setPipelineContinueOnError", NONE(pipelines().setPipelineContinueOnError("pl1", true)),
     HttpMethod::PUT, "/api/pipeline/pl1/continue-on-error", R"({"continueOnError":true})",
     kIgnored},
    {"setPipelineRunner", NONE(pipelines().setPipelineRunner("pl1", "large")), HttpMethod::PUT,
     "/api/v1/pipelines/pl1/runner", R"({"runnerProfileCode":"large"})", kIgnored},
    {"deletePipeline", NONE(pipelines().deletePipeline("pl1")), HttpMethod::DELETE,
     "/api/pipeline/pl1", "", kIgnored},
    {"validatePipelineSource", DATA(pipelines().validatePipelineSource("steps: []\n")),
     HttpMethod::POST, "/api/pipeline/validate-source", R"({"source":"steps: []\n"})",
     R"({"valid":true})"},
    {"getPipelineEditor", DATA(pipelines().getPipelineEditor("pl1")), HttpMethod::GET,
     "/api/pipeline/pl1/editor", "", kEditor},
    {"createPipelinePullRequest",
     DATA(pipelines().createPipelinePullRequest("pl1", "T", "D", "feat", "S")), HttpMethod::POST,
     "/api/pipeline/pl1/pull-request",
     R"({"branch":"feat","description":"D","source":"S","title":"T"})", kRecord},
    {"updatePipelinePullRequest",
     DATA(pipelines().updatePipelinePullRequest("pl1", "pr1", "T", "S")), HttpMethod::POST,
     "/api/pipeline/pl1/pull-request", R"({"pullRequestId":"pr1","source":"S","title":"T"})",
     kRecord},
    {"listPullRequests", DATA(pipelines().listPullRequests("r1", "")), HttpMethod::GET,
     "/api/repositories/r1/pulls", "", kList},
    {"listPullRequests by status", DATA(pipelines().listPullRequests("r1", "open now")),
     HttpMethod::GET, "/api/repositories/r1/pulls?status=open%20now", "", kList},
    {"getPullRequest", DATA(pipelines().getPullRequest("pr1")), HttpMethod::GET, "/api/pulls/pr1",
     "", kRecord},
    {"mergePullRequest", DATA(pipelines().mergePullRequest("pr1", "ship")), HttpMethod::POST,
     "/api/pulls/pr1/merge", R"({"message":"ship"})", kRecord},
    {"closePullRequest", DATA(pipelines().closePullRequest("pr1")), HttpMethod::POST,
     "/api/pulls/pr1/close", "", kRecord},
    {"commitPipelineSource", DATA(pipelines().commitPipelineSource("pl1", "S", "M", "")),
     HttpMethod::POST, "/api/pipeline/pl1/commit",
     R"({"expectedCommitSha":null,"message":"M","source":"S"})", kEditor},
    {"commitPipelineSource expecting",
     DATA(pipelines().commitPipelineSource("pl1", "S", "M", "abc")), HttpMethod::POST,
     "/api/pipeline/pl1/commit", R"({"expectedCommitSha":"abc","message":"M","source":"S"})",
     kEditor},
    // Variable and secret groups (the read-modify-write operations have their own tests)
    {"listVariableGroups", DATA(groups().listVariableGroups()), HttpMethod::GET,
     "/api/variable-groups", "", kList},
    {"getVariableGroup", DATA(groups().getVariableGroup("vg1")), HttpMethod::GET,
     "/api/variable-groups/vg1", "", kRecord},
    {"createVariableGroup", DATA(groups().createVariableGroup("env", "prod")), HttpMethod::POST,
     "/api/variable-groups", R"({"description":"prod","name":"env"})", kRecord},
    {"deleteVariableGroup", NONE(groups().deleteVariableGroup("vg1")), HttpMethod::DELETE,
     "/api/variable-groups/vg1", "", kIgnored},
    {"listSecretGroups", DATA(groups().listSecretGroups()), HttpMethod::GET, "/api/secret-groups",
     "", kList},
    {"getSecretGroup", DATA(groups().getSecretGroup("sg1")), HttpMethod::GET,
     "/api/secret-groups/sg1", "", kRecord},
    {"createSecretGroup", DATA(groups().createSecretGroup("keys", "")), HttpMethod::POST,
     "/api/secret-groups", R"({"description":"","name":"keys"})", kRecord},
    {"deleteSecretGroup", NONE(groups().deleteSecretGroup("sg1")), HttpMethod::DELETE,
     "/api/secret-groups/sg1", "", kIgnored},
    // Deployment agents and targets
    {"listDeploymentAgents", DATA(deployment().listDeploymentAgents()), HttpMethod::GET,
     "/api/deployment-agents", "", kList},
    {"createEnrollmentToken", DATA(deployment().createEnrollmentToken("edge", 3600)),
     HttpMethod::POST, "/api/deployment-agents/enrollment-tokens",
     R"({"agentName":"edge","expiresInSeconds":3600})", kRecord},
    {"createEnrollmentToken default expiry",
     DATA(deployment().createEnrollmentToken("edge", std::nullopt)), HttpMethod::POST,
     "/api/deployment-agents/enrollment-tokens", R"({"agentName":"edge","expiresInSeconds":null})",
     kRecord},
    {"deleteDeploymentAgent", NONE(deployment().deleteDeploymentAgent("a1")), HttpMethod::DELETE,
     "/api/deployment-agents/a1", "", kIgnored},
    {"listDeploymentTargets", DATA(deployment().listDeploymentTargets()), HttpMethod::GET,
     "/api/deployment-targets", "", kList},
    {"getDeploymentTarget", DATA(deployment().getDeploymentTarget("t1")), HttpMethod::GET,
     "/api/deployment-targets/t1", "", kRecord},
    {"createDeploymentTarget", DATA(deployment().createDeploymentTarget(targetDraft())),
     HttpMethod::POST, "/api/deployment-targets", kTargetBody, kRecord},
    {"updateDeploymentTarget", DATA(deployment().updateDeploymentTarget("t1", 7, targetDraft())),
     HttpMethod::PUT, "/api/deployment-targets/t1",
     R"({"agentId":null,"configuration":{"a":{"b":3,"y":2},"z":1},"name":"web","referenceName":"web-ref","revision":7,"targetKind":"docker","updateStrategy":"rolling"})",
     kRecord},
    {"deleteDeploymentTarget", NONE(deployment().deleteDeploymentTarget("t1")), HttpMethod::DELETE,
     "/api/deployment-targets/t1", "", kIgnored},
    {"enableDeploymentTarget", DATA(deployment().enableDeploymentTarget("t1")), HttpMethod::POST,
     "/api/deployment-targets/t1/enable", "", kRecord},
    // Runs and dashboard
    {"startExecution", DATA(runs().startExecution("pl1")), HttpMethod::POST,
     "/api/pipeline/pl1/executions", "", kRecord},
    {"listExecutions", DATA(runs().listExecutions()), HttpMethod::GET, "/api/executions", "",
     kList},
    {"listPipelineExecutions", DATA(runs().listPipelineExecutions("pl1")), HttpMethod::GET,
     "/api/pipeline/pl1/executions", "", kList},
    {"getExecution", DATA(runs().getExecution("e1")), HttpMethod::GET, "/api/executions/e1", "",
     kRecord},
    {"getExecutionLogs", DATA(runs().getExecutionLogs("e1")), HttpMethod::GET,
     "/api/executions/e1/logs", "", kList},
    {"getExecutionTestReports", DATA(runs().getExecutionTestReports("e1")), HttpMethod::GET,
     "/api/executions/e1/test-reports", "", kList},
    {"stopExecution", NONE(runs().stopExecution("e1")), HttpMethod::POST, "/api/executions/e1/stop",
     "", kIgnored},
    {"getDashboardStats", DATA(runs().getDashboardStats()), HttpMethod::GET, "/api/dashboard/stats",
     "", R"({"successRate":0.5})"},
    {"getRecentActivity", DATA(runs().getRecentActivity()), HttpMethod::GET,
     "/api/dashboard/recent-activity", "", kList},
    {"getPipelinesStatus", DATA(runs().getPipelinesStatus()), HttpMethod::GET,
     "/api/dashboard/pipelines-status", "", kList},
};

// Takes every row through one gateway and one script, which the fixture makes anew for each test.
// For a row it queues the reply, makes the call, then compares the single recorded request with
// the expected one.
TEST_F(GatewayTest, EveryOperationSendsItsRequestAndKeepsTheReplyBody) {
    for (const OperationCase& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        // The script lives through the whole loop, so without this the second row would find two
        // recorded requests and fail the size check.
        script->requests.clear();
        // Queued before the call, because the exchange takes place inside it. One reply is enough
        // for a row; an operation that needs more exchanges does not belong in this table.
        script->reply(200, operation.reply);

        const std::optional<std::string> rawJson = operation.call(gateway);

        // ASSERT stops the test here if nothing was sent, since front() on an empty container is
        // undefined. It also catches an operation that sends a second request.
        ASSERT_EQ(script->requests.size(), 1u);
        const port::HttpTransportRequest& sent = script->requests.front();
        EXPECT_EQ(sent.method, operation.method);
        EXPECT_EQ(sent.path, operation.path);
        EXPECT_EQ(sent.body, operation.body);
        // The whole map is compared, so a surplus header fails as well as a missing one.
        // getCurrentUser has an empty body and expects Accept alone; updateProject with nothing
        // set has the body {} and expects Content-Type too.
        EXPECT_EQ(sent.headers, jsonHeaders(!operation.body.empty()));
        if (rawJson) {
            // Equality of the text shows that the result keeps the reply as received. The
            // requestBrowserLogin reply has state before expiresInSeconds, so parsing it and
            // writing it out again with sorted keys would fail here.
            EXPECT_EQ(*rawJson, operation.reply);
        } else {
            // NONE yields nullopt whatever the gateway does, so this checks the table: a row
            // without a result has to use the non-JSON reply, because with valid JSON the test
            // could not tell whether the body was parsed.
            EXPECT_EQ(operation.reply, kIgnored) << "an operation without a result returned one";
        }
    }
}

// Status 0, which no HTTP response carries, stands for a failed exchange. Every operation in the
// table, including those without a result, has to turn it into an ApiError rather than an empty
// success. Recorded requests pile up across this loop, which does not matter as none are
// inspected.
TEST_F(GatewayTest, FailedExchangeFailsEveryOperationWithStatusZero) {
    for (const OperationCase& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        script->reply(0, "");
        try {
            operation.call(gateway);
            // Reached when the call returns normally. The failure is recorded without stopping the
            // loop, so the remaining rows are still tried; an exception of another type is not
            // caught here and ends the test as failed.
            ADD_FAILURE() << "no error raised";
        } catch (const application::ApiError& error) {
            EXPECT_EQ(error.httpStatus(), 0);
            EXPECT_STREQ(error.what(), "Velmora API returned HTTP 0");
            // The code must be the same for every operation, so callers can handle a failed
            // exchange without knowing which call it came from.
            EXPECT_EQ(application::codeOf(error), application::ApiErrorCode::ApiError);
        }
    }
}

struct EmptyIdentifierCase {
    const char* name;
    Call call;
};

// A selection, not the full list: it covers each gateway area of the wire table except auth, whose
// calls there have no identifier in the path. The empty string stands in first, second or third
// place, so checking the first identifier alone is not enough. listRepositoryTree appears with an
// empty project, whereas the wire table allows it an empty query value. setVariable and
// unsetSecret must refuse before the first exchange of their read-modify-write.
const EmptyIdentifierCase kEmptyIdentifiers[] = {
    {"renameWorkspace", NONE(workspaces().renameWorkspace("", "n"))},
    {"getOrganization", NONE(workspaces().getOrganization(""))},
    {"createTeam", NONE(workspaces().createTeam("", "n", "s"))},
    {"getTeam second id", NONE(workspaces().getTeam("o1", ""))},
    {"removeTeamMember third id", NONE(workspaces().removeTeamMember("o1", "t1", ""))},
    {"updateRole", NONE(access().updateRole("o1", "", roleDraft()))},
    {"listGrants", NONE(access().listGrants("", "project", "p1"))},
    {"getEffectivePermissions", NONE(access().getEffectivePermissions("", "u", "1", "p", "1"))},
    {"updateProject", NONE(projects().updateProject("", {}))},
    {"listRepositoryTree", NONE(projects().listRepositoryTree("", "src"))},
    {"updateRegistry", NONE(registries().updateRegistry("", registryUpdate()))},
    {"revokeRegistryToken", NONE(registries().revokeRegistryToken("p1", ""))},
    {"setPipelineRunner", NONE(pipelines().setPipelineRunner("", "large"))},
    {"listPullRequests", NONE(pipelines().listPullRequests("", "open"))},
    {"mergePullRequest", NONE(pipelines().mergePullRequest("", "m"))},
    {"setVariable", NONE(groups().setVariable("", "A", "1"))},
    {"unsetSecret", NONE(groups().unsetSecret("", "A"))},
    {"updateDeploymentTarget", NONE(deployment().updateDeploymentTarget("", 1, targetDraft()))},
    {"getExecutionLogs", NONE(runs().getExecutionLogs(""))},
    {"stopExecution", NONE(runs().stopExecution(""))},
};

// An empty identifier would leave a gap in the path: removing member "" would address
// /api/organizations/o1/teams/t1/members/ and not a member. The gateway has to refuse with
// invalid_argument, and no reply is queued because no exchange should take place.
TEST_F(GatewayTest, EmptyPathIdentifierIsRefusedBeforeAnythingIsSent) {
    for (const EmptyIdentifierCase& operation : kEmptyIdentifiers) {
        SCOPED_TRACE(operation.name);
        try {
            operation.call(gateway);
            ADD_FAILURE() << "no error raised";
        } catch (const std::invalid_argument& error) {
            // The text is the same for all operations and names neither the operation nor the
            // position of the empty argument; the trace supplies the operation.
            EXPECT_STREQ(error.what(), "Velmora resource identifier cannot be empty");
        }
        // Stands after the try block so that it runs whether or not the call threw. The list is
        // not cleared between rows, so a request sent by one row makes the later rows fail too;
        // the first name reported is the one to look at.
        EXPECT_TRUE(script->requests.empty());
    }
}

#undef DATA
#undef NONE

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
