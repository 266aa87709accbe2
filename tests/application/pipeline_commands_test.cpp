/*
 * Runs the pipeline commands through an ApplicationHarness against mocked project, pipeline, group
 * and run gateways, and checks output, exit status, failures and the service calls made. A
 * scenario or table row builds a new harness, signs in, adds one mock with its expected calls, and
 * runs a command line, with optional standard input. The helpers return a parsed record together
 * with a raw JSON body that carries fewer fields, so a test can tell whether a command printed the
 * body or rebuilt it. Most commands first list the pipelines to turn a name into an ID, which is
 * why listPipelines is expected so often.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "application/support/application_harness.hpp"
#include "application/support/mock_group_gateway.hpp"
#include "application/support/mock_pipeline_gateway.hpp"
#include "application/support/mock_project_gateway.hpp"
#include "application/support/mock_run_gateway.hpp"

namespace velmora::velm::application {
namespace {

using ::testing::_;
using testing::ApplicationHarness;
using ::testing::InSequence;
using Gateway = testing::MockGateways<testing::MockProjectGateway, testing::MockPipelineGateway,
                                      testing::MockGroupGateway, testing::MockRunGateway>;
using ::testing::Return;
using testing::signIn;
using ::testing::Throw;
using testing::with;

// Fills in the project name for pr-1 alone. A pipeline of pr-2 has an empty project name, so the
// list table shows the project ID in its place.
records::Pipeline pipeline(std::string id, std::string name, std::string projectId) {
    records::Pipeline p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.projectId = std::move(projectId);
    p.projectName = p.projectId == "pr-1" ? "web" : "";
    return p;
}

// build and lint belong to pr-1 and deploy to pr-2, so a filter on web must drop the middle entry
// and keep the order of the others. The body holds nothing but IDs, unlike the records.
records::ApiResult<std::vector<records::Pipeline>> pipelines() {
    records::Pipeline build = pipeline("pl-1", "build", "pr-1");
    build.lastStatus = "SUCCESS";
    build.secretGroupId = "sg-1";
    build.continueOnError = true;
    records::Pipeline deploy = pipeline("pl-2", "deploy", "pr-2");
    records::Pipeline lint = pipeline("pl-3", "lint", "pr-1");
    lint.variableGroupId = "vg-1";
    return {{build, deploy, lint}, R"([{"id":"pl-1"},{"id":"pl-2"},{"id":"pl-3"}])"};
}

// Maps web to pr-1 and api to pr-2. The body is an empty array because the tests here use these
// projects to resolve a name and never print them.
records::ApiResult<std::vector<records::Project>> projects() {
    records::Project web{"pr-1", "web", "repo-1", std::nullopt, std::nullopt, true, true};
    records::Project api{"pr-2", "api", std::nullopt, std::nullopt, std::nullopt, false, false};
    return {{web, api}, "[]"};
}

// Revision 4 and the dirty flag are fixed and show up again in the exported JSON. An empty sha
// stands for an editor without a commit.
records::ApiResult<records::PipelineEditorState> editor(std::string source,
                                                        std::optional<std::string> sha) {
    records::PipelineEditorState state;
    state.revision = 4;
    state.validSource = std::move(source);
    state.commitSha = std::move(sha);
    state.dirty = true;
    return {state, R"({"revision":4})"};
}

/// A scratch directory removed with the test.
class ScratchDirectory {
  public:
    // The process ID keeps test processes running at the same time apart, and the counter
    // separates instances within one process: the first directory ends in -0, the next in -1.
    ScratchDirectory() {
        path_ =
            std::filesystem::temp_directory_path() /
            ("velm-pipeline-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    // Removes the tree recursively, so tests may leave files and subdirectories behind.
    ~ScratchDirectory() { std::filesystem::remove_all(path_); }
    // Joins the path without creating anything, which lets tests name files that must not exist.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Binary mode keeps carriage returns and line feeds as given. The stream is a temporary that
    // is destroyed at the end of its statement, so the file is flushed and closed before the path
    // is returned.
    std::string write(const std::string& name, const std::string& content) const {
        std::ofstream(file(name), std::ios::binary) << content;
        return file(name);
    }
    // Reads raw bytes, so line endings can be compared exactly. A file that cannot be opened
    // yields an empty string.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Directory iteration has no defined order, so comparing the result with a fixed list works
    // only for a single entry, as in the tests below.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

  private:
    // Shared by all instances in the process and raised by each constructor.
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST(PipelineSession, RequiresTokenAndWorkspace) {
    ApplicationHarness signedOut;
    // This profile has a workspace but no token, so the missing sign-in is what fails, and it does
    // so before a gateway is configured.
    signedOut.addProfile("default", "https://api.velmora.test", "ws-1");
    auto result = signedOut.run({"pipeline", "list"});
    EXPECT_EQ(result.failure, "not authenticated; run 'velm auth login'");
    EXPECT_TRUE(signedOut.gatewayConfigs.empty());

    ApplicationHarness noWorkspace;
    noWorkspace.addProfile("default", "https://api.velmora.test");
    // Stores a token by hand to get the opposite case: signed in, but with no workspace in the
    // profile or on the command line.
    noWorkspace.credentials.tokens["default"] = "tok-access-1";
    result = noWorkspace.run({"pipeline", "show", "build"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure,
              "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");
}

TEST(PipelineList, AllPipelinesInEveryMode) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    // An empty project name falls back to the project ID and an empty status prints as "-", as the
    // row for pl-2 shows. When --quiet and --output json are both given, JSON wins and the reply
    // body is printed unchanged.
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID    NAME    PROJECT  LAST STATUS  \n"
         "pl-1  build   web      SUCCESS      \n"
         "pl-2  deploy  pr-2     -            \n"
         "pl-3  lint    web      -            \n"},
        {"quiet", {"--quiet"}, "pl-1\npl-2\npl-3\n"},
        {"json is the body",
         {"--output", "json", "--quiet"},
         R"([{"id":"pl-1"},{"id":"pl-2"},{"id":"pl-3"}])"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), listPipelines()).WillOnce(Return(pipelines()));
        const auto result = harness.run(with({"pipeline", "list"}, c.extra));
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }
}

// The reply body still contains pl-2, so a filtered list cannot print it and is written anew from
// the records. The rebuilt objects have their keys in alphabetical order, unset groups as null,
// and an empty last status as "" and not the table's "-".
TEST(PipelineList, ProjectFilterRebuildsTheJson) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
    auto result = harness.run({"pipeline", "list", "--project", "web", "--output", "json"});
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_EQ(result.out,
              R"([{"continueOnError":true,"id":"pl-1","lastStatus":"SUCCESS","name":"build",)"
              R"("projectId":"pr-1","projectName":"web","secretGroupId":"sg-1",)"
              R"("variableGroupId":null},{"continueOnError":false,"id":"pl-3","lastStatus":"",)"
              R"("name":"lint","projectId":"pr-1","projectName":"web","secretGroupId":null,)"
              R"("variableGroupId":"vg-1"}])"
              "\n");

    // An unknown project name ends in a failure with nothing on standard output, and not in an
    // empty list.
    ApplicationHarness missing;
    signIn(missing);
    auto& other = missing.addGateway<Gateway>();
    EXPECT_CALL(other, listPipelines()).WillOnce(Return(pipelines()));
    EXPECT_CALL(other, listProjects()).WillOnce(Return(projects()));
    result = missing.run({"pipeline", "list", "--project", "mobile"});
    EXPECT_EQ(result.failure, "project not found: mobile");
    EXPECT_EQ(result.out, "");
}

TEST(PipelineShow, ResolvesByNameThenFetches) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    // Differs from the listed pipeline by its variable group. The vg-9 in the output therefore
    // proves that the table is made from the getPipeline reply and not from the list entry.
    records::Pipeline full = pipelines().value[0];
    full.variableGroupId = "vg-9";
    EXPECT_CALL(gateway, getPipeline("pl-1"))
        .WillOnce(Return(records::ApiResult<records::Pipeline>{full, R"({"id":"pl-1"})"}));
    const auto result = harness.run({"pipeline", "show", "build"});
    EXPECT_EQ(result.out,
              "ID    NAME   PROJECT  VARIABLE GROUP  SECRET GROUP  CONTINUE  LAST STATUS  \n"
              "pl-1  build  web      vg-9            sg-1          yes       SUCCESS      \n");

    ApplicationHarness ambiguous;
    signIn(ambiguous);
    auto twins = pipelines();
    // Renames lint to build so that two pipelines share the name. No getPipeline call is expected,
    // because the selector fails first.
    twins.value[2].name = "build";
    EXPECT_CALL(ambiguous.addGateway<Gateway>(), listPipelines()).WillOnce(Return(twins));
    EXPECT_EQ(ambiguous.run({"pipeline", "show", "build"}).failure,
              "pipeline name is ambiguous; use its ID: build");
}

TEST(PipelineCreate, InTheResolvedProject) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    // The project must be resolved before creation: "api" becomes pr-2 in the call below. Existing
    // pipelines are not listed, so the command makes no check for a duplicate name.
    EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
    EXPECT_CALL(gateway, createPipeline("nightly", "pr-2"))
        .WillOnce(Return(records::ApiResult<records::Pipeline>{pipeline("pl-9", "nightly", "pr-2"),
                                                               R"({"id":"pl-9"})"}));
    const auto result =
        harness.run({"pipeline", "create", "nightly", "--project", "api", "--quiet"});
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_EQ(result.out, "pl-9\n");
}

// The two numbers are line and column. The second diagnostic has 0 and 0, which the table prints
// as "-" instead of "0:0".
records::ApiResult<records::SourceValidation> invalidSource() {
    return {{false, {{"SYNTAX", "unexpected '!error'", 3, 5}, {"EMPTY", "no steps", 0, 0}}},
            R"({"valid":false})"};
}

// An invalid source is a normal result of this command: it returns status 1 with the diagnostics
// on standard output, and no failure is reported.
TEST(PipelineValidate, StatusFollowsTheVerdict) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        bool valid;
        int status;
        std::string out;
    };
    const std::string diagnostics =
        "CODE    LOCATION  MESSAGE              \n"
        "SYNTAX  3:5       unexpected '!error'  \n"
        "EMPTY   -         no steps             \n";
    // --quiet removes the confirmation of a valid source but not the diagnostics of an invalid
    // one. With JSON output the reply body is printed in place of the table.
    const std::vector<Case> cases = {
        {"valid", {}, true, 0, "Pipeline source is valid\n"},
        {"valid quiet", {"--quiet"}, true, 0, ""},
        {"invalid", {}, false, 1, diagnostics},
        {"invalid quiet still lists diagnostics", {"--quiet"}, false, 1, diagnostics},
        {"invalid json", {"--output", "json"}, false, 1, "{\"valid\":false}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        signIn(harness);
        // The expected source has the same mixed line endings as the input, so any newline
        // conversion on the way from standard input would break the match.
        EXPECT_CALL(harness.addGateway<Gateway>(), validatePipelineSource("steps:\n  - a\r\n"))
            .WillOnce(Return(c.valid
                                 ? records::ApiResult<records::SourceValidation>{{true, {}}, "{}"}
                                 : invalidSource()));
        // "--file -" selects standard input, which is the second argument of run.
        const auto result = harness.run(with({"pipeline", "validate", "--file", "-"}, c.extra),
                                        "steps:\n  - a\r\n");
        // Holds for the invalid rows too, where only the status tells the caller about the
        // verdict.
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(PipelineValidate, ReadsNamedFileBytesUnchanged) {
    ScratchDirectory dir;
    // The explicit length of 8 keeps the NUL and the b after it. Built from the literal alone, the
    // string would end at the NUL with 6 bytes.
    const std::string source("a: 1\r\n\0b", 8);
    const std::string path = dir.write("p.yml", source);
    ApplicationHarness harness;
    signIn(harness);
    EXPECT_CALL(harness.addGateway<Gateway>(), validatePipelineSource(source))
        .WillOnce(Return(records::ApiResult<records::SourceValidation>{{true, {}}, "{}"}));
    // Text is supplied on standard input as well; the expected source shows that a named file
    // takes its place.
    EXPECT_EQ(harness.run({"pipeline", "validate", "--file", path}, "ignored").status, 0);

    ApplicationHarness missing;
    signIn(missing);
    // Has no expectations, since the file must fail to open before anything is sent for
    // validation.
    missing.addGateway<Gateway>();
    const auto result = missing.run({"pipeline", "validate", "--file", dir.file("none.yml")});
    EXPECT_EQ(result.failureKind, "runtime");
    EXPECT_EQ(result.failure, "cannot open file: " + dir.file("none.yml"));
}

// The named file does not exist, so reading it first would give a runtime failure about opening
// it. Getting invalid_argument instead shows that the options are checked earlier.
TEST(PipelineUpdate, OptionConflictsFailBeforeReadingTheFile) {
    struct Case {
        std::vector<std::string_view> extra;
        std::string failure;
    };
    // --branch needs --pr. Adding --pull-request does not satisfy it, so the second row gets the
    // same message as the first and not the one about choosing between the two pull request
    // options.
    const std::vector<Case> cases = {
        {{"--branch", "feature"},
         "--branch only applies with --pr; use --pull-request <id> to add a commit to an open "
         "pull request"},
        {{"--branch", "feature", "--pull-request", "7"},
         "--branch only applies with --pr; use --pull-request <id> to add a commit to an open "
         "pull request"},
        {{"--pr", "--pull-request", "7"},
         "use either --pr to open a pull request or --pull-request to add a commit to one"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        harness.addGateway<Gateway>();  // strict: any service call fails the test
        const auto result = harness.run(
            with({"pipeline", "update", "build", "--file", "/nonexistent/p.yml"}, c.extra));
        EXPECT_EQ(result.failureKind, "invalid_argument");
        EXPECT_EQ(result.failure, c.failure);
    }
}

// The reply is the same whatever was requested: its title stays "T" even when a test sends another
// one.
records::ApiResult<records::PullRequest> pullReply() {
    records::PullRequest pull;
    pull.id = "pull-7";
    pull.number = 7;
    pull.title = "T";
    pull.status = "OPEN";
    pull.sourceBranch = "velm/build-7";
    pull.targetBranch = "main";
    return {pull, R"({"id":"pull-7"})"};
}

TEST(PipelineUpdate, OpensPullRequestTitledByTitleElseMessage) {
    struct Case {
        std::vector<std::string_view> extra;
        std::string title;
        std::string description;
        std::string branch;
        std::string out;
    };
    // The first row sends title T and drops the message M. The second has no title, so M takes its
    // place. The third has neither and sends an empty title, leaving the service to deal with it.
    const std::vector<Case> cases = {
        {{"--title", "T", "--message", "M"}, "T", "", "", "Opened PR #7 T (velm/build-7)\n"},
        {{"--message", "M", "--description", "D", "--branch", "b"},
         "M",
         "D",
         "b",
         "Opened PR #7 T (velm/build-7)\n"},
        {{"--output", "json"}, "", "", "", "{\"id\":\"pull-7\"}\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        // The arguments after the ID are title, description, branch and source; options that were
        // not given arrive as empty strings. The confirmation is made from the reply, which is why
        // the second row prints T although it sent M.
        EXPECT_CALL(gateway,
                    createPipelinePullRequest("pl-1", c.title, c.description, c.branch, "src"))
            .WillOnce(Return(pullReply()));
        const auto result = harness.run(
            with({"pipeline", "update", "build", "--file", "-", "--pr"}, c.extra), "src");
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(PipelineUpdate, CommitsToAnOpenPullRequest) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    // An ID is looked up in the list just like a name, so the call is expected for "pl-1" too.
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    // The --pull-request value is passed on as typed, with no lookup. The editor is not read
    // either, unlike in a direct commit.
    EXPECT_CALL(gateway, updatePipelinePullRequest("pl-1", "pull-7", "fix", "src"))
        .WillOnce(Return(pullReply()));
    const auto result = harness.run({"pipeline", "update", "pl-1", "--file", "-", "--pull-request",
                                     "pull-7", "--message", "fix"},
                                    "src");
    EXPECT_EQ(result.out, "Committed to PR #7 T (velm/build-7)\n");
}

// A direct commit first reads the editor and passes its commit on as the expected one, which gives
// the service a value to compare against the current state.
TEST(PipelineUpdate, DirectCommitExpectsTheEditorsCommit) {
    struct Case {
        std::optional<std::string> editorSha;
        std::string expected;
        std::optional<std::string> newSha;
        std::string out;
    };
    // The new commit is cut to its first eight characters, so 0123456789abcdef prints as 01234567.
    // An editor without a commit sends an empty expected value, and a reply without one drops the
    // "as ..." part.
    const std::vector<Case> cases = {
        {"aaaa", "aaaa", "0123456789abcdef", "Committed pipeline build as 01234567\n"},
        {std::nullopt, "", std::nullopt, "Committed pipeline build\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        // Puts the three calls below in a fixed order. The commit has to come after the editor is
        // read, because it takes its expected sha from there.
        InSequence order;
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        EXPECT_CALL(gateway, getPipelineEditor("pl-1"))
            .WillOnce(Return(editor("old", c.editorSha)));
        // The third argument is the commit message, empty because --message is not given. The last
        // is the sha the editor held before.
        EXPECT_CALL(gateway, commitPipelineSource("pl-1", "new", "", c.expected))
            .WillOnce(Return(editor("new", c.newSha)));
        const auto result = harness.run({"pipeline", "update", "build", "--file", "-"}, "new");
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }
}

// The adjacent literals join into one JSON body. Its outer message and the extra key "x" are
// absent from the output the command rebuilds, which shows that known fields are picked out and
// the body is not echoed.
constexpr char kRefusal[] =
    R"({"message":"pipeline source is invalid","diagnostics":[)"
    R"({"code":"SYNTAX","message":"unexpected '!error'","startLine":2,"startColumn":4,"x":1}]})";

// When a direct commit is refused with status 422 and a body that lists diagnostics, the command
// treats it like a failed validation: diagnostics on standard output, status 1 and no failure.
TEST(PipelineUpdate, RefusedDirectCommitPrintsDiagnosticsAndReturnsOne) {
    struct Case {
        std::vector<std::string_view> extra;
        std::string out;
    };
    // The JSON row is built from the parsed diagnostics with "valid":false added. Keys come out in
    // alphabetical order, so startColumn stands before startLine.
    const std::vector<Case> cases = {
        {{},
         "CODE    LOCATION  MESSAGE              \n"
         "SYNTAX  2:4       unexpected '!error'  \n"},
        {{"--output", "json"},
         R"({"diagnostics":[{"code":"SYNTAX","message":"unexpected '!error'","startColumn":4,)"
         R"("startLine":2}],"valid":false})"
         "\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        EXPECT_CALL(gateway, getPipelineEditor("pl-1")).WillOnce(Return(editor("old", "s")));
        // The wildcards accept any arguments, since the test is about the reply; the arguments are
        // checked in the test for direct commits above.
        EXPECT_CALL(gateway, commitPipelineSource(_, _, _, _))
            .WillOnce(Throw(ApiError("pipeline source is invalid", 422, kRefusal)));
        const auto result =
            harness.run(with({"pipeline", "update", "build", "--file", "-"}, c.extra), "x");
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(PipelineUpdate, OtherRefusalsAreFailures) {
    {
        // The same refusal to a pull request is an ordinary service failure.
        ApplicationHarness harness;
        // No editor call is expected on this path, because a pull request does not need the
        // current commit.
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        EXPECT_CALL(gateway, createPipelinePullRequest(_, _, _, _, _))
            .WillOnce(Throw(ApiError("pipeline source is invalid", 422, kRefusal)));
        const auto result = harness.run({"pipeline", "update", "build", "--file", "-", "--pr"});
        EXPECT_EQ(result.failureKind, "api");
        EXPECT_EQ(result.httpStatus, 422);
        EXPECT_EQ(result.out, "");
    }
    struct Case {
        int status;
        std::string body;
        std::string kind;
    };
    // Both conditions for printing diagnostics are broken in turn. Status 409 with a readable body
    // stays a service error, while status 422 with a body that is not JSON fails in parsing and is
    // reported as a runtime error.
    const std::vector<Case> cases = {
        {409, kRefusal, "api"}, {422, "<html>", "runtime"},  // the JSON parser's own error
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        EXPECT_CALL(gateway, getPipelineEditor("pl-1")).WillOnce(Return(editor("old", "s")));
        EXPECT_CALL(gateway, commitPipelineSource(_, _, _, _))
            .WillOnce(Throw(ApiError("refused", c.status, c.body)));
        const auto result = harness.run({"pipeline", "update", "build", "--file", "-"});
        EXPECT_EQ(result.failureKind, c.kind);
        // Nothing may be printed before the failure, so a script never sees half a result.
        EXPECT_EQ(result.out, "");
    }
}

TEST(PipelineExport, PrintsTheSourceEndingInALineFeed) {
    struct Case {
        std::string source;
        std::vector<std::string_view> extra;
        std::string out;
    };
    // Text output gains a line feed only when the source does not end in one: "a" and "a\n" print
    // the same, and an empty source prints a lone line feed. --quiet changes nothing, because the
    // source is the result itself. JSON keeps the source exact, with its line feed escaped.
    const std::vector<Case> cases = {
        {"a", {}, "a\n"},
        {"a\n", {}, "a\n"},
        {"", {}, "\n"},
        {"a", {"--quiet"}, "a\n"},
        {"a\n",
         {"--output", "json"},
         R"({"commitSha":null,"dirty":true,"pipelineId":"pl-1","revision":4,"source":"a\n"})"
         "\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        // Passing no sha makes commitSha null in the JSON row; the revision and dirty values come
        // from the helper.
        EXPECT_CALL(gateway, getPipelineEditor("pl-1"))
            .WillOnce(Return(editor(c.source, std::nullopt)));
        const auto result = harness.run(with({"pipeline", "export", "build"}, c.extra));
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(PipelineExport, WritesTheFileWholeAndLeavesNoTemporary) {
    ScratchDirectory dir;
    // The old content is longer than the new one, so an overwrite that did not shorten the file
    // would leave a tail and fail the comparison below.
    const std::string path = dir.write("out.yml", "an older and much longer source\n");
    struct Case {
        std::vector<std::string_view> extra;
        std::string out;
    };
    // All rows export to the same path, so the later ones replace a file that an earlier one
    // wrote.
    const std::vector<Case> cases = {
        {{}, "Exported pipeline build to " + path + "\n"},
        {{"--output", "json"},
         // The path as a JSON string: Windows paths carry backslashes, which JSON escapes.
         R"({"exported":true,"file":)" + nlohmann::json(path).dump() +
             R"(,"pipelineId":"pl-1"})"
             "\n"},
        {{"--quiet"}, ""},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        EXPECT_CALL(gateway, getPipelineEditor("pl-1"))
            .WillOnce(Return(editor("new\r\nsource", "sha")));
        const auto result =
            harness.run(with({"pipeline", "export", "build", "--file", path}, c.extra));
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
        // The file receives the source byte for byte. The line feed that is added when printing to
        // standard output must not appear here.
        EXPECT_EQ(ScratchDirectory::read(path), "new\r\nsource");
        // The target must be the sole entry; a leftover temporary file would show up as a second
        // name.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.yml"});
    }

    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    EXPECT_CALL(gateway, getPipelineEditor("pl-1")).WillOnce(Return(editor("s", "sha")));
    // The parent directory does not exist and the command does not create it, so the write fails
    // at the start.
    const std::string unwritable = dir.file("missing/out.yml");
    const auto result = harness.run({"pipeline", "export", "build", "--file", unwritable});
    EXPECT_EQ(result.failureKind, "runtime");
    EXPECT_EQ(result.failure, "cannot write file: " + unwritable);
}

TEST(PipelineExport, ReplacingADirectoryFailsCleanly) {
    ScratchDirectory dir;
    // A directory already holds the destination name, so a file cannot take its place. The message
    // differs from the one for a missing parent, as the failure comes when the write is being
    // completed.
    std::filesystem::create_directory(dir.file("target"));
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    EXPECT_CALL(gateway, getPipelineEditor("pl-1")).WillOnce(Return(editor("s", "sha")));
    const auto result = harness.run({"pipeline", "export", "build", "--file", dir.file("target")});
    EXPECT_EQ(result.failure, "cannot complete file write: " + dir.file("target"));
    // The directory must survive, and no partly written file may remain beside it.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"target"});
}

// The status goes into the record and, unescaped, into the body, so a test can recognise which
// reply was printed. No start time is set, and the tables show "-" for it.
records::ApiResult<records::Execution> runReply(std::string status) {
    records::Execution run;
    run.id = "ex-5";
    run.pipelineId = "pl-1";
    run.pipelineName = "build";
    run.executionNumber = 12;
    run.status = status;
    return {run, R"({"id":"ex-5","status":")" + status + "\"}"};
}

TEST(PipelineRun, StartsWithoutFollowing) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    // This reply is what gets printed. Without --follow no getExecution call is expected, although
    // the run is still queued.
    EXPECT_CALL(gateway, startExecution("pl-1")).WillOnce(Return(runReply("QUEUED")));
    const auto result = harness.run({"pipeline", "run", "build"});
    EXPECT_EQ(result.out,
              "ID    PIPELINE  NUMBER  STATUS  STARTED  \n"
              "ex-5  build     12      QUEUED  -        \n");
    EXPECT_TRUE(harness.sleeps.empty());
}

// Following polls getExecution until a final status appears. In text mode a line is printed when
// the status differs from the last one shown, and the table comes at the end.
TEST(PipelineRun, FollowPrintsEachNewStatusAndSleepsBetweenLooks) {
    struct Case {
        const char* name;
        std::vector<std::string> statuses;
        std::vector<std::string_view> extra;
        std::string out;
    };
    const std::string finalTable =
        "ID    PIPELINE  NUMBER  STATUS   STARTED  \n"
        "ex-5  build     12      SUCCESS  -        \n";
    // Two QUEUED replies in a row give one line. The second row never prints the QUEUED returned
    // by the start call, so progress lines come from the looks alone. The comparison with SUCCESS
    // is exact, and an empty status keeps the polling going as well.
    const std::vector<Case> cases = {
        {"table",
         {"QUEUED", "QUEUED", "RUNNING", "SUCCESS"},
         {},
         "Run ex-5: QUEUED\nRun ex-5: RUNNING\nRun ex-5: SUCCESS\n" + finalTable},
        {"lower-case success is not final",
         {"RUNNING", "success", "SUCCESS"},
         {},
         "Run ex-5: RUNNING\nRun ex-5: success\nRun ex-5: SUCCESS\n" + finalTable},
        {"json prints only the last reply",
         {"QUEUED", "", "RUNNING", "SUCCESS"},
         {"--output", "json"},
         R"({"id":"ex-5","status":"SUCCESS"})"
         "\n"},
        {"quiet", {"QUEUED", "RUNNING", "SUCCESS"}, {"--quiet"}, "ex-5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        EXPECT_CALL(gateway, startExecution("pl-1")).WillOnce(Return(runReply("QUEUED")));
        // Keeps a reference to the expectation so the loop can append one reply per status. The
        // number of WillOnce clauses also fixes the number of calls: a look after the final
        // status, or one too few, fails the test.
        auto& looks = EXPECT_CALL(gateway, getExecution("ex-5"));
        for (const std::string& status : c.statuses) {
            looks.WillOnce(Return(runReply(status)));
        }
        const auto result = harness.run(with({"pipeline", "run", "build", "--follow"}, c.extra));
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
        // Sleeps fall between looks, not before the first or after the last: four statuses mean
        // three sleeps of 2000.
        EXPECT_EQ(harness.sleeps, std::vector<std::int64_t>(c.statuses.size() - 1, 2000));
    }
}

TEST(PipelineConfigure, AppliesChangesInOrder) {
    struct Case {
        std::vector<std::string_view> extra;
        std::optional<bool> continueOnError;
        std::optional<std::string> runner;
        std::string out;
    };
    // Text output joins the applied changes with "; ", and the JSON holds keys just for the
    // options that were given.
    const std::vector<Case> cases = {
        {{"--runner", "large"},
         std::nullopt,
         "large",
         "Configured pipeline build: runner = large\n"},
        {{"--continue-on-error", "false", "--runner", "gpu"},
         false,
         "gpu",
         "Configured pipeline build: continue on error = false; runner = gpu\n"},
        {{"--continue-on-error", "true", "--output", "json"},
         true,
         std::nullopt,
         R"({"continueOnError":true,"pipelineId":"pl-1"})"
         "\n"},
        {{"--continue-on-error", "true", "--runner", "gpu", "--output", "json"},
         true,
         "gpu",
         R"({"continueOnError":true,"pipelineId":"pl-1","runnerProfileCode":"gpu"})"
         "\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        // The order matters if the second call fails, since the first change is then already in
        // effect.
        InSequence order;
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        // Tests whether a value is present, not whether it is true. The second row holds false and
        // must still produce a call that sends false.
        if (c.continueOnError) {
            EXPECT_CALL(gateway, setPipelineContinueOnError("pl-1", *c.continueOnError));
        }
        if (c.runner) {
            EXPECT_CALL(gateway, setPipelineRunner("pl-1", *c.runner));
        }
        const auto result = harness.run(with({"pipeline", "configure", "build"}, c.extra));
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }

    ApplicationHarness invalid;
    signIn(invalid);
    // The gateway gets no expectations, because "True" must be rejected before the pipeline is
    // looked up. Only lower-case true and false are accepted.
    invalid.addGateway<Gateway>();
    const auto result =
        invalid.run({"pipeline", "configure", "build", "--continue-on-error", "True"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure, "--continue-on-error must be true or false");
}

// The two settings are sent as separate calls with no rollback: after the runner is refused, no
// call restores the earlier continue-on-error value.
TEST(PipelineConfigure, FailedRunnerChangeLeavesTheFirstApplied) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    EXPECT_CALL(gateway, setPipelineContinueOnError("pl-1", true));
    EXPECT_CALL(gateway, setPipelineRunner("pl-1", "huge"))
        .WillOnce(Throw(ApiError("unknown runner profile: huge", 400, "{}")));
    const auto result = harness.run(
        {"pipeline", "configure", "build", "--continue-on-error", "true", "--runner", "huge"});
    EXPECT_EQ(result.failure, "unknown runner profile: huge");
    // The first change has been made but is not reported; the user sees just the error about the
    // runner.
    EXPECT_EQ(result.out, "");
}

TEST(PipelineDelete, ConfirmsFirst) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        bool deletes;
        std::string out;
        std::string err;
    };
    // The answer "yes" deletes while "Yes" cancels, so case matters, and a cancelled deletion
    // still returns status 0. The prompt goes to the error stream, which keeps standard output
    // free for the result, and --yes skips it.
    const std::vector<Case> cases = {
        {"yes flag", {"--yes"}, "", true, "Deleted pipeline build\n", ""},
        {"answer yes",
         {},
         "yes\n",
         true,
         "Deleted pipeline build\n",
         "Delete pipeline 'build'? [y/N] "},
        {"answer Yes cancels",
         {},
         "Yes\n",
         false,
         "Pipeline deletion cancelled\n",
         "Delete pipeline 'build'? [y/N] "},
        {"json",
         {"--yes", "--output", "json"},
         "",
         true,
         R"({"deleted":true,"id":"pl-1"})"
         "\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        // A cancelled row sets no expectation for deletion, so the mock has no such call to match.
        if (c.deletes) {
            EXPECT_CALL(gateway, deletePipeline("pl-1"));
        }
        const auto result = harness.run(with({"pipeline", "delete", "build"}, c.extra), c.input);
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }

    // With JSON output the command does not prompt but demands --yes. The expected listing shows
    // that the pipeline is resolved before this refusal.
    ApplicationHarness json;
    signIn(json);
    EXPECT_CALL(json.addGateway<Gateway>(), listPipelines()).WillOnce(Return(pipelines()));
    const auto result = json.run({"pipeline", "delete", "build", "--output", "json"});
    EXPECT_EQ(result.failure, "--yes is required for destructive commands with --output json");
}

TEST(PipelineGroups, AttachAndDetach) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string out;
        std::string json;
    };
    // Groups can be given by name or by ID. prod-secrets resolves to sg-2 for the JSON, and vg-3
    // resolves to the name shared for the text message. Detaching reports the group as null.
    const std::vector<Case> cases = {
        {{"pipeline", "attach-secret-group", "build", "prod-secrets"},
         "Attached secret group prod-secrets to pipeline build\n",
         R"({"pipelineId":"pl-1","secretGroupId":"sg-2"})"
         "\n"},
        {{"pipeline", "detach-secret-group", "build"},
         "Detached secret group from pipeline build\n",
         R"({"pipelineId":"pl-1","secretGroupId":null})"
         "\n"},
        {{"pipeline", "attach-variable-group", "build", "vg-3"},
         "Attached variable group shared to pipeline build\n",
         R"({"pipelineId":"pl-1","variableGroupId":"vg-3"})"
         "\n"},
        {{"pipeline", "detach-variable-group", "build"},
         "Detached variable group from pipeline build\n",
         R"({"pipelineId":"pl-1","variableGroupId":null})"
         "\n"},
    };
    for (const Case& c : cases) {
        // Runs the command once for text and once for JSON, with a new harness each time because
        // the expectations allow a single run.
        for (const bool json : {false, true}) {
            ApplicationHarness harness;
            signIn(harness);
            auto& gateway = harness.addGateway<Gateway>();
            EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
            // The second word is the command name and decides which gateway calls to expect.
            const std::string_view command = c.arguments[1];
            if (command == "attach-secret-group") {
                records::SecretGroup group;
                group.id = "sg-2";
                group.name = "prod-secrets";
                // Attaching needs the group list to turn the given name into an ID and to find the
                // name to print.
                EXPECT_CALL(gateway, listSecretGroups())
                    .WillOnce(
                        Return(records::ApiResult<std::vector<records::SecretGroup>>{{group}, ""}));
                // A filled optional attaches the group; the empty one in the next branch detaches
                // through the same gateway method.
                EXPECT_CALL(gateway,
                            setPipelineSecretGroup("pl-1", std::optional<std::string>("sg-2")));
            } else if (command == "detach-secret-group") {
                // Detaching names no group, so there is nothing to resolve and no group list is
                // fetched.
                EXPECT_CALL(gateway, setPipelineSecretGroup("pl-1", std::optional<std::string>()));
            } else if (command == "attach-variable-group") {
                records::VariableGroup group;
                group.id = "vg-3";
                group.name = "shared";
                // The argument is already an ID here, yet the list is still needed, as the message
                // prints the group's name.
                EXPECT_CALL(gateway, listVariableGroups())
                    .WillOnce(Return(
                        records::ApiResult<std::vector<records::VariableGroup>>{{group}, ""}));
                EXPECT_CALL(gateway,
                            setPipelineVariableGroup("pl-1", std::optional<std::string>("vg-3")));
            } else {
                EXPECT_CALL(gateway,
                            setPipelineVariableGroup("pl-1", std::optional<std::string>()));
            }
            // The case is const and shared by both passes, so the output flags are added to a
            // copy.
            auto arguments = c.arguments;
            if (json) {
                arguments.insert(arguments.end(), {"--output", "json"});
            }
            const auto result = harness.run(arguments);
            EXPECT_EQ(result.status, 0) << result.failure;
            EXPECT_EQ(result.out, json ? c.json : c.out);
        }
    }
}

// The pipeline is found but the group list is empty. The command must stop there, and no call that
// sets a group is expected.
TEST(PipelineGroups, UnknownGroupChangesNothing) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    EXPECT_CALL(gateway, listVariableGroups())
        .WillOnce(Return(records::ApiResult<std::vector<records::VariableGroup>>{{}, "[]"}));
    const auto result = harness.run({"pipeline", "attach-variable-group", "build", "nope"});
    EXPECT_EQ(result.failure, "variable group not found: nope");
}

}  // namespace
}  // namespace velmora::velm::application
