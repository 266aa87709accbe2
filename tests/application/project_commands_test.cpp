/*
 * Runs project, repository, registry and action commands from their arguments to their output,
 * against a mocked gateway. signIn gives the harness a session, the test adds a gateway with the
 * calls it expects, and harness.run hands back status, output, error output and any failure as
 * values to compare. A command on an existing project first lists the projects to turn its operand
 * into an ID and only then makes its own call. That is why listProjects is also expected in cases
 * that fail afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_project_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockProjectGateway>;

using testing::ApplicationHarness;
using ::testing::Return;
using testing::signIn;
using testing::with;

// A project with git gets a repository ID derived from its own, `repo-p-1` for `p-1`, and the
// status `READY`. Without git this helper sets neither, which the list shows as a blank and
// `project show` as `-`.
records::Project project(std::string id, std::string name, bool git = false) {
    records::Project p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.gitRepositoryEnabled = git;
    if (git) {
        // Reads `p.id`, because the parameter `id` has already been moved from.
        p.repositoryId = "repo-" + p.id;
        p.gitRepositoryStatus = "READY";
    }
    return p;
}

// One project with a repository and one without. The body holds IDs only, so a test that expects
// it also shows that the output was not rebuilt from the records.
records::ApiResult<std::vector<records::Project>> projects() {
    return {{project("p-1", "web", true), project("p-2", "api")}, R"([{"id":"p-1"},{"id":"p-2"}])"};
}

TEST(ProjectList, PrintsEveryMode) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    // Under the harness a `--jq` run prints the expression, an arrow and the JSON it was given.
    // The last case therefore shows that the filter receives the body as the service sent it,
    // without `--output json` being passed.
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID   NAME  GIT  REPOSITORY STATUS  \n"
         "p-1  web   yes  READY              \n"
         "p-2  api   no                      \n"},
        {"quiet", {"--quiet"}, "p-1\np-2\n"},
        {"json wins over quiet",
         {"--output", "json", "--quiet"},
         "[{\"id\":\"p-1\"},{\"id\":\"p-2\"}]\n"},
        {"jq filters the JSON form",
         {"--jq", ".[].id"},
         ".[].id <- [{\"id\":\"p-1\"},{\"id\":\"p-2\"}]\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), listProjects()).WillOnce(Return(projects()));
        const auto result = harness.run(with({"project", "list"}, c.extra));
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        // Stops the test before the next line indexes an empty list.
        ASSERT_EQ(harness.gatewayConfigs.size(), 1u);
        EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), "ws-1");
    }
}

// The expression is checked before the session is used, so a typing error is reported without a
// gateway being requested.
TEST(ProjectList, AnExpressionThatDoesNotCompileCostsNoRequest) {
    ApplicationHarness harness;
    signIn(harness);
    const auto result = harness.run({"project", "list", "--jq", "!"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.failure, "--jq expression does not compile: !");
    EXPECT_TRUE(harness.gatewayConfigs.empty());
}

// Two sessions with one gap each: the first has a token but no workspace, the second a workspace
// but no token. No gateway is added to either, as both commands have to stop before they look up a
// project.
TEST(ProjectCommands, SessionFailuresComeBeforeAnyCall) {
    ApplicationHarness noWorkspace;
    noWorkspace.addProfile("default", "https://api.velmora.test");
    noWorkspace.credentials.tokens["default"] = "tok-access-1";
    const auto missing = noWorkspace.run({"project", "list"});
    EXPECT_EQ(missing.failureKind, "invalid_argument");
    EXPECT_EQ(missing.failure,
              "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");

    ApplicationHarness signedOut;
    signedOut.addProfile("default", "https://api.velmora.test", "ws-1");
    const auto result = signedOut.run({"registry", "show", "web"});
    EXPECT_EQ(result.failure, "not authenticated; run 'velm auth login'");
    EXPECT_TRUE(signedOut.gatewayConfigs.empty());
}

// Show resolves its operand through the list, even when it is already an ID, and then fetches that
// one project. JSON output is the body of that second reply, `{"raw":true}`, not of the list.
// Names are compared with their case, so `WEB` does not find `web`.
TEST(ProjectShow, ResolvesByNameOrIdAndReportsSelectorErrors) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        // The ID getProject is expected to be called with, or empty when the operand matches no
        // project and the command ends after the listing.
        std::string getId;
        std::string out;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"by name",
         {"project", "show", "web"},
         "p-1",
         "ID   NAME  GIT  REPOSITORY  \np-1  web   yes  repo-p-1    \n",
         ""},
        {"by id, no repository",
         {"repository", "show", "p-2"},
         "p-2",
         "ID   NAME  GIT  REPOSITORY  \np-2  api   no   -           \n",
         ""},
        {"quiet", {"project", "show", "web", "--quiet"}, "p-1", "p-1\n", ""},
        {"json", {"project", "show", "web", "--output", "json"}, "p-1", "{\"raw\":true}\n", ""},
        {"unknown", {"project", "show", "WEB"}, "", "", "project not found: WEB"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        if (!c.getId.empty()) {
            const auto found =
                c.getId == "p-1" ? project("p-1", "web", true) : project("p-2", "api");
            EXPECT_CALL(gateway, getProject(c.getId))
                .WillOnce(Return(records::ApiResult<records::Project>{found, "{\"raw\":true}"}));
        }
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

// `web` is the name of p-1 and at the same time the whole ID of another project. The ID gets no
// precedence here: with two candidates the command refuses and fetches neither.
TEST(ProjectShow, AmbiguousNameAsksForTheId) {
    ApplicationHarness harness;
    signIn(harness);
    EXPECT_CALL(harness.addGateway<Gateway>(), listProjects())
        .WillOnce(Return(records::ApiResult<std::vector<records::Project>>{
            {project("p-1", "web"), project("web", "other")}, "[]"}));
    const auto result = harness.run({"project", "show", "web"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure, "project name is ambiguous; use its ID: web");
}

// A new name has nothing to be resolved against, so no listing is expected. The mock matches both
// arguments, which means that leaving out `--git` has to arrive as false.
TEST(ProjectCreate, SendsTheGitFlag) {
    for (const bool git : {false, true}) {
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), createProject("shop", git))
            .WillOnce(
                Return(records::ApiResult<records::Project>{project("p-9", "shop", git), "{}"}));
        std::vector<std::string_view> arguments = {"project", "create", "shop", "--quiet"};
        if (git) {
            arguments.push_back("--git");
        }
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "p-9\n");
    }
}

// An update that sets the validation pipeline alone. An empty ID is what `none` on the command
// line turns into.
records::ProjectUpdate pipelineUpdate(std::string pipelineId) {
    records::ProjectUpdate update;
    update.prValidationPipelineId = std::move(pipelineId);
    return update;
}

// Mirrors the options of the `all fields` case. The mock compares the whole update, so the two
// have to be changed together.
records::ProjectUpdate fullUpdate() {
    records::ProjectUpdate update;
    update.name = "web2";
    update.description = "shop";
    update.requirePullRequest = true;
    update.requireOrvikFindingsResolved = false;
    return update;
}

// The project is resolved before the options are examined, so the failing cases expect a listing
// too, but no update.
TEST(ProjectUpdate, BuildsTheUpdateAfterResolvingTheProject) {
    struct Case {
        const char* name;
        std::vector<std::string_view> options;
        records::ProjectUpdate update;
        std::string failure;
    };
    // Only the lower-case word `none` clears the pipeline; `None` is passed on as an ID. The
    // boolean options are as strict and take exactly `true` or `false`, so `TRUE` and `1` are
    // refused with the name of the option at fault.
    const std::vector<Case> cases = {
        {"none clears the pipeline", {"--pr-validation-pipeline", "none"}, pipelineUpdate(""), ""},
        {"None is an identifier", {"--pr-validation-pipeline", "None"}, pipelineUpdate("None"), ""},
        {"all fields",
         {"--name", "web2", "--description", "shop", "--require-pull-request", "true",
          "--require-orvik-findings-resolved", "false"},
         fullUpdate(),
         ""},
        {"nothing to update",
         {},
         {},
         "project update needs at least one of --name, --description, --pr-validation-pipeline, "
         "--require-pull-request, --require-orvik-findings-resolved"},
        {"booleans are case-sensitive",
         {"--require-pull-request", "TRUE"},
         {},
         "--require-pull-request must be true or false"},
        {"second boolean",
         {"--require-orvik-findings-resolved", "1"},
         {},
         "--require-orvik-findings-resolved must be true or false"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        // An empty `failure` marks a case that succeeds, and only then is updateProject expected,
        // with the ID found for `web`.
        if (c.failure.empty()) {
            EXPECT_CALL(gateway, updateProject("p-1", c.update))
                .WillOnce(
                    Return(records::ApiResult<records::Project>{project("p-1", "web"), "{}"}));
        }
        const auto result = harness.run(with({"project", "update", "web", "--quiet"}, c.options));
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.failureKind, c.failure.empty() ? "" : "invalid_argument") << c.name;
        EXPECT_EQ(result.out, c.failure.empty() ? "p-1\n" : "") << c.name;
    }
}

// Both faults are present here, an unknown name and no options, which fixes the order in which
// they are reported.
TEST(ProjectUpdate, UnknownProjectIsReportedBeforeMissingOptions) {
    ApplicationHarness harness;
    signIn(harness);
    EXPECT_CALL(harness.addGateway<Gateway>(), listProjects()).WillOnce(Return(projects()));
    EXPECT_EQ(harness.run({"project", "update", "nope"}).failure, "project not found: nope");
}

// Deletion asks first unless `--yes` is given. The question goes to the error output, so the
// standard output holds nothing but the outcome.
TEST(ProjectDelete, ConfirmsThenDeletes) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        // Whether deleteProject is expected to be called with the ID of `web`.
        bool deletes;
        std::string out;
        std::string err;
        std::string failure;
    };
    const std::string question = "Delete project 'web'? [y/N] ";
    // `yes` confirms, while `Yes` and an empty line cancel. The end of the input is neither: it is
    // a failure, as no answer was given. `--quiet` drops the cancellation message but not the
    // question. With JSON output there is no question at all, and the command insists on `--yes`.
    const std::vector<Case> cases = {
        {"yes answer", {}, "yes\n", true, "Deleted project web\n", question, ""},
        {"Yes cancels", {}, "Yes\n", false, "Project deletion cancelled\n", question, ""},
        {"quiet cancel prints nothing", {"--quiet"}, "\n", false, "", question, ""},
        {"--yes asks nothing", {"--yes"}, "", true, "Deleted project web\n", "", ""},
        {"json outcome",
         {"--yes", "--output", "json"},
         "",
         true,
         "{\"deleted\":true,\"id\":\"p-1\"}\n",
         "",
         ""},
        {"json needs --yes",
         {"--output", "json"},
         "",
         false,
         "",
         "",
         "--yes is required for destructive commands with --output json"},
        {"end of input", {}, "", false, "", question, "cannot read command input"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        // Expected in every case, also where `--yes` is missing for JSON output: the project is
        // looked up before the command refuses.
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        if (c.deletes) {
            EXPECT_CALL(gateway, deleteProject("p-1"));
        }
        const auto result = harness.run(with({"project", "delete", "web"}, c.extra), c.input);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        // Cancelling counts as success and ends with status 0, just like a deletion.
        if (c.failure.empty()) {
            EXPECT_EQ(result.status, 0) << c.name;
        }
    }
}

// An operand may be the start of an ID, as long as no project matches it in full. The third
// project is named `3f9a`, which is also how the IDs of the other two begin.
TEST(ProjectDelete, AShortIdNamesTheProjectToDelete) {
    const records::ApiResult<std::vector<records::Project>> listed = {
        {project("3f9a0c1e-77aa", "web"), project("3f9a5d20-88bb", "api"),
         project("c0de0000-99cc", "3f9a")},
        "[]"};
    struct Case {
        const char* operand;
        const char* deleted;  // empty when nothing is
        const char* failure;
    };
    // `3f9a0` starts one ID only and selects it. `3f9a` is a full name and wins over the two IDs
    // it starts. `3f9` starts two IDs yet is reported as not found, not as ambiguous: three
    // characters are too few to be tried as a start, while four are enough. An operand longer than
    // the ID, as in the last case, does not match it.
    const std::vector<Case> cases = {
        {"3f9a0", "3f9a0c1e-77aa", ""},
        // A name that is also the start of other projects' identifiers names its own project.
        {"3f9a", "c0de0000-99cc", ""},
        {"3f9a5d20-88bb", "3f9a5d20-88bb", ""},
        {"3f9", "", "project not found: 3f9"},
        {"3f9a0c1e-77aa0", "", "project not found: 3f9a0c1e-77aa0"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(listed));
        // An empty string marks the cases in which the operand selects no project.
        if (*c.deleted != '\0') {
            EXPECT_CALL(gateway, deleteProject(c.deleted));
        }
        // `--yes` keeps the confirmation out of the way, so the result depends on the operand
        // alone.
        const auto result = harness.run({"project", "delete", c.operand, "--yes"});
        EXPECT_EQ(result.failure, c.failure) << c.operand;
    }

    // Without that name, the start shared by two identifiers is ambiguous.
    ApplicationHarness ambiguous;
    signIn(ambiguous);
    // Works on a copy and drops its last entry, so the project named `3f9a` has to stay last in
    // `listed`.
    auto twins = listed;
    twins.value.pop_back();
    EXPECT_CALL(ambiguous.addGateway<Gateway>(), listProjects()).WillOnce(Return(twins));
    const auto result = ambiguous.run({"project", "delete", "3f9a", "--yes"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure, "project name is ambiguous; use its ID: 3f9a");
}

// Both commands resolve a project name first: `api` becomes p-2 and `web` becomes p-1. Enabling a
// repository with JSON output prints the body of the enabling reply.
TEST(RepositoryCommands, EnableAndTree) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
    EXPECT_CALL(gateway, enableGitRepository("p-2"))
        .WillOnce(
            Return(records::ApiResult<records::Project>{project("p-2", "api", true), "{\"e\":1}"}));
    EXPECT_EQ(harness.run({"repository", "enable", "api", "--output", "json"}).out, "{\"e\":1}\n");

    // A directory has no size and is shown with `-`, a file with its number.
    const records::RepositoryTree tree{
        {{"src", "src", "tree", std::nullopt}, {"main.cpp", "src/main.cpp", "blob", 1234}}};
    // The expected path is an empty string when `--path` is left out. The mock returns the same
    // tree for both paths and both entries are printed, so narrowing to a path is left to the
    // service. Quiet output consists of the paths, not the names.
    for (const auto& [path, extra, out] :
         std::vector<std::tuple<std::string, std::vector<std::string_view>, std::string>>{
             {"",
              {},
              "TYPE  PATH          SIZE  \ntree  src           -     \nblob  src/main.cpp  1234  "
              "\n"},
             {"src", {"--path", "src", "--quiet"}, "src\nsrc/main.cpp\n"}}) {
        ApplicationHarness run;
        signIn(run);
        auto& g = run.addGateway<Gateway>();
        EXPECT_CALL(g, listProjects()).WillOnce(Return(projects()));
        EXPECT_CALL(g, listRepositoryTree("p-1", path))
            .WillOnce(Return(records::ApiResult<records::RepositoryTree>{tree, "{}"}));
        EXPECT_EQ(run.run(with({"repository", "tree", "web"}, extra)).out, out);
    }
}

// Two actions share a category but not its spelling, `Build` and `BUILD`, which the filter test
// depends on. `lint` has no description, icon or outputs and serves as the sparse case.
records::ApiResult<std::vector<records::Action>> actions() {
    records::Action build{"BUILD_DOCKER",
                          "Docker build",
                          "Builds an image",
                          "docker",
                          "Build",
                          "form-docker",
                          {{"image", "string", "The image reference"}}};
    records::Action test{"RUN_TESTS", "Run tests", "", "flask", "test", "form-tests", {}};
    records::Action deploy{"DEPLOY", "Deploy", "", "rocket", "deploy", "form-deploy", {}};
    records::Action lint{"LINT", "Lint", "", "", "BUILD", "form-lint", {}};
    // Resembles none of the records, so it is plain from the output whether the body was passed
    // through or JSON was built from the records.
    return {{build, test, deploy, lint}, "[\"raw actions\"]"};
}

// The filter works on the list after it has been fetched, so listActions is called the same way in
// each case. Without a filter the JSON output is the body as received. With one, that body would
// hold too much, so JSON is built from the records that are left.
TEST(ActionList, FiltersByCategoryIgnoringCase) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    // `build` keeps both `Build` and `BUILD`, and the table shows each in its own spelling. The
    // members of the built JSON come in alphabetical order, as nlohmann::json sorts its keys by
    // default. A category without actions is not an error and prints nothing in quiet mode.
    const std::vector<Case> cases = {
        {"all, raw json", {"--output", "json"}, "[\"raw actions\"]\n"},
        {"filtered table",
         {"--category", "build"},
         "CODE          NAME          CATEGORY  \n"
         "BUILD_DOCKER  Docker build  Build     \n"
         "LINT          Lint          BUILD     \n"},
        {"filtered json is built",
         {"--category", "TEST", "--output", "json"},
         R"([{"category":"test","code":"RUN_TESTS","description":"","displayName":"Run tests",)"
         R"("formId":"form-tests","icon":"flask","outputs":[]}])"
         "\n"},
        {"nothing matches", {"--category", "none", "--quiet"}, ""},
        {"quiet", {"--quiet"}, "BUILD_DOCKER\nRUN_TESTS\nDEPLOY\nLINT\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), listActions()).WillOnce(Return(actions()));
        const auto result = harness.run(with({"action", "list"}, c.extra));
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

// The action is picked from the full list, so its JSON is built from the record and not taken from
// a reply. The description and the table of outputs follow the main table only when the action has
// them.
TEST(ActionShow, PrintsBuiltObjectDescriptionAndOutputs) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string out;
        std::string failure;
    };
    // An action is found by its code or by its display name, in both cases with the exact
    // spelling. `lint` finds nothing, although there is an action with the code `LINT` and the
    // name `Lint`.
    const std::vector<Case> cases = {
        {"table",
         {"action", "show", "Docker build"},
         "CODE          NAME          CATEGORY  FORM         \n"
         "BUILD_DOCKER  Docker build  Build     form-docker  \n"
         "\nBuilds an image\n\n"
         "OUTPUT  TYPE    DESCRIPTION          \n"
         "image   string  The image reference  \n",
         ""},
        {"json",
         {"action", "show", "BUILD_DOCKER", "--output", "json"},
         R"({"category":"Build","code":"BUILD_DOCKER","description":"Builds an image",)"
         R"("displayName":"Docker build","formId":"form-docker","icon":"docker",)"
         R"("outputs":[{"description":"The image reference","name":"image","type":"string"}]})"
         "\n",
         ""},
        {"no extras",
         {"action", "show", "LINT"},
         "CODE  NAME  CATEGORY  FORM       \nLINT  Lint  BUILD     form-lint  \n",
         ""},
        {"unknown", {"action", "show", "lint"}, "", "action not found: lint"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), listActions()).WillOnce(Return(actions()));
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

// The listing succeeds and the second call fails, so the error arrives in the middle of the
// command. Its HTTP status reaches the caller unchanged, and nothing has been printed by then.
TEST(ProjectCommands, ServiceErrorsPropagate) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
    EXPECT_CALL(gateway, getProject("p-1"))
        .WillOnce(::testing::Throw(ApiError("project is gone", 404, "{}")));
    const auto result = harness.run({"project", "show", "web"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 404);
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace velmora::velm::application
