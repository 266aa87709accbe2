/*
 * Runs the `agent` and `target` commands against a mocked deployment gateway and checks the calls
 * they make, the text they print and the input they refuse. Commands that act on an existing agent
 * or target first read the listing to turn a name, reference or ID into an ID, then make the
 * actual call with it, so the tests set up the listing as well. The fixture supplies a token and a
 * workspace, and its harness is shared by the runs within one test. Small builder functions
 * provide the two agents and two targets whose IDs recur in the expected output.
 */
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_deployment_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockDeploymentGateway>;

using ::testing::_;
using testing::ApplicationHarness;
using ::testing::Return;

// Holds fewer fields than the record it is returned with, so a test can tell the raw reply from
// text built out of the record.
constexpr char kTargetJson[] = R"({"id":"t-1","name":"web","revision":4})";

records::DeploymentTarget webTarget() {
    records::DeploymentTarget target;
    target.id = "t-1";
    target.name = "web";
    target.referenceName = "web-1";
    target.targetKind = "CONTAINER";
    target.updateStrategy = "DOCKER_COMPOSE";
    target.configuration = R"({"port":8080})";
    target.revision = 4;
    target.enabled = true;
    return target;
}

records::DeploymentTarget apiTarget() {
    // Strategy, configuration and revision 4 are taken over from the other target, so a change to
    // `webTarget` changes this one too. The agent and the disabled state give the listing a row
    // with the opposite value in those columns.
    records::DeploymentTarget target = webTarget();
    target.id = "t-2";
    target.name = "api";
    target.referenceName = "api-1";
    target.agentId = "a-1";
    target.targetKind = "MACHINE";
    target.enabled = false;
    return target;
}

records::ApiResult<std::vector<records::DeploymentTarget>> targets() {
    return {{webTarget(), apiTarget()}, R"([{"id":"t-1"},{"id":"t-2"}])"};
}

records::ApiResult<records::DeploymentTarget> targetResult(
    records::DeploymentTarget target = webTarget()) {
    // The raw text stays the same whatever target is passed: for `apiTarget()` the record says
    // `t-2` and the text says `t-1`.
    return {std::move(target), kTargetJson};
}

records::ApiResult<std::vector<records::DeploymentAgent>> agents() {
    // The record ends with the version, while the table prints it before the last-seen time and
    // the certificate expiry. `a-2` has none of the three, which gives `-` in those columns.
    return {{{"a-1", "builder", "ONLINE", "2026-12-01T10:00:00Z", "2027-01-01", "1.4.0"},
             {"a-2", "spare", "PENDING", "", "", ""}},
            R"([{"id":"a-1"},{"id":"a-2"}])"};
}

/// A file in the test's temporary directory, removed with the object.
class TemporaryFile {
  public:
    // The process ID separates test programs running side by side, and the counter separates the
    // files of one process: process 1234 gets names ending in `1234-0.json`, then `1234-1.json`.
    explicit TemporaryFile(const std::string& content)
        : path_(std::filesystem::temp_directory_path() /
                ("velm-target-config-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter_++) + ".json")) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a command reads it.
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TemporaryFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

  private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

class DeploymentCommands : public ::testing::Test {
  protected:
    DeploymentCommands() {
        // GoogleTest builds a new fixture for each test, so profiles, tokens and recorded
        // configurations do not carry over between tests. They do carry over between the runs
        // inside one test.
        harness.addProfile("default", "https://api.velmora.test", "ws-1");
        harness.credentials.tokens["default"] = "tok";
    }
    ApplicationHarness harness;
};

TEST_F(DeploymentCommands, ListsAgentsAndTargets) {
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        std::string out;
    } cases[] = {
        {"agents",
         {"agent", "list"},
         "ID   NAME     STATUS   VERSION  LAST SEEN             CERTIFICATE EXPIRES  \n"
         "a-1  builder  ONLINE   1.4.0    2026-12-01T10:00:00Z  2027-01-01           \n"
         "a-2  spare    PENDING  -        -                     -                    \n"},
        {"agents quiet", {"agent", "list", "--quiet"}, "a-1\na-2\n"},
        {"agents json",
         {"agent", "list", "--output", "json"},
         "[{\"id\":\"a-1\"},{\"id\":\"a-2\"}]\n"},
        {"targets",
         {"target", "list"},
         "ID   NAME  REFERENCE  KIND       STRATEGY        AGENT  ENABLED  \n"
         "t-1  web   web-1      CONTAINER  DOCKER_COMPOSE  -      yes      \n"
         "t-2  api   api-1      MACHINE    DOCKER_COMPOSE  a-1    no       \n"},
        {"targets quiet", {"target", "list", "--quiet"}, "t-1\nt-2\n"},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        // Both listings are allowed any number of calls, as a case uses one or the other; the
        // expected output tells which one was read.
        EXPECT_CALL(gateway, listDeploymentAgents()).WillRepeatedly(Return(agents()));
        EXPECT_CALL(gateway, listDeploymentTargets()).WillRepeatedly(Return(targets()));
        const auto result = harness.run(c.args);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
    }
    EXPECT_EQ(harness.gatewayConfigs.at(0).workspaceId(), "ws-1");
}

TEST_F(DeploymentCommands, EnrollmentTokenIsShownOnceWithItsWarning) {
    // The lifetime travels as an optional number. `--expires-in 3600` arrives as 3600, and leaving
    // the option out sends an empty optional, not zero.
    EXPECT_CALL(harness.addGateway<Gateway>(),
                createEnrollmentToken("builder", std::optional<std::uint64_t>(3600)))
        .WillOnce(Return(
            records::ApiResult<records::EnrollmentToken>{{"enr-secret", "2026-12-15"}, "{}"}));
    const auto table =
        harness.run({"agent", "enrollment-token", "builder", "--expires-in", "3600"});
    EXPECT_EQ(table.failure, "");
    EXPECT_EQ(table.out,
              "EXPIRES     TOKEN       \n"
              "2026-12-15  enr-secret  \n"
              "Store this token now; it cannot be retrieved again.\n");

    EXPECT_CALL(harness.addGateway<Gateway>(),
                createEnrollmentToken("builder", std::optional<std::uint64_t>()))
        .WillOnce(Return(records::ApiResult<records::EnrollmentToken>{{"enr-secret", "x"}, "{}"}));
    // Quiet output is the bare token without the warning, so a script can capture it directly.
    EXPECT_EQ(harness.run({"agent", "enrollment-token", "builder", "--quiet"}).out, "enr-secret\n");
}

TEST_F(DeploymentCommands, ExpiresInMustBeAPositiveDecimalInteger) {
    // The last two values test overflow: 18446744073709551616 is 2^64, one more than a 64-bit
    // unsigned number can hold, and the value before it is larger still. They must be refused, as
    // wrapping would turn 2^64 into 0.
    for (const char* value :
         {"0", "-5", "+5", "1h", " 5", "123456789012345678901", "18446744073709551616"}) {
        // A gateway is provided although no call is expected, so a failure cannot stem from an
        // empty factory.
        harness.addGateway<Gateway>();
        const auto result =
            harness.run({"agent", "enrollment-token", "builder", "--expires-in", value});
        EXPECT_EQ(result.failureKind, "invalid_argument") << value;
        EXPECT_EQ(result.failure, "--expires-in must be a positive integer") << value;
    }
    // One less than the refused 2^64 is the largest accepted value, and it has to reach the
    // gateway without passing through a signed or smaller type.
    EXPECT_CALL(harness.addGateway<Gateway>(),
                createEnrollmentToken("b", std::optional<std::uint64_t>(18446744073709551615ULL)))
        .WillOnce(Return(records::ApiResult<records::EnrollmentToken>{{"t", "x"}, "{}"}));
    EXPECT_EQ(
        harness.run({"agent", "enrollment-token", "b", "--expires-in", "18446744073709551615"})
            .failure,
        "");
}

TEST_F(DeploymentCommands, AgentDeletionAsksBeforeRevoking) {
    // A bare newline counts as no, and declining is a normal end with status 0. The question says
    // `builder` even when the user typed `a-1`, because the agent is looked up before the question
    // is put. With `--yes` there is no question.
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        std::string input;
        bool revokes;
        std::string out;
        std::string err;
    } cases[] = {
        {"declined",
         {"agent", "delete", "builder"},
         "\n",
         false,
         "Deployment-agent revocation cancelled\n",
         "Revoke deployment agent 'builder'? [y/N] "},
        {"confirmed",
         {"agent", "delete", "a-1"},
         "y\n",
         true,
         "Revoked deployment agent builder\n",
         "Revoke deployment agent 'builder'? [y/N] "},
        {"json with --yes",
         {"agent", "delete", "builder", "--yes", "--output", "json"},
         "",
         true,
         "{\"id\":\"a-1\",\"revoked\":true}\n",
         ""},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listDeploymentAgents()).WillOnce(Return(agents()));
        // `Times(0)` makes a revocation after a refused question fail the test. The call takes the
        // ID, also when the user gave the name.
        EXPECT_CALL(gateway, deleteDeploymentAgent("a-1")).Times(c.revokes ? 1 : 0);
        const auto result = harness.run(c.args, c.input);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }

    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listDeploymentAgents()).WillOnce(Return(agents()));
    // Without `--yes` the JSON form refuses instead of asking. This comes after the lookup, so the
    // listing is still called once.
    const auto json = harness.run({"agent", "delete", "builder", "--output", "json"});
    EXPECT_EQ(json.failure, "--yes is required for destructive commands with --output json");

    EXPECT_CALL(harness.addGateway<Gateway>(), listDeploymentAgents()).WillOnce(Return(agents()));
    // Matching respects case, so `Builder` does not find `builder`, and `--yes` does not skip the
    // lookup.
    EXPECT_EQ(harness.run({"agent", "delete", "Builder", "--yes"}).failure,
              "deployment agent not found: Builder");
}

TEST_F(DeploymentCommands, ShowAndEnableResolveByReferenceName) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listDeploymentTargets()).WillOnce(Return(targets()));
    // The listing serves to turn `web-1` into `t-1`; the target is then fetched again by its ID.
    EXPECT_CALL(gateway, getDeploymentTarget("t-1")).WillOnce(Return(targetResult()));
    const auto shown = harness.run({"target", "show", "web-1"});
    EXPECT_EQ(shown.failure, "");
    EXPECT_EQ(shown.out,
              "ID   NAME  REFERENCE  KIND       STRATEGY        AGENT  REVISION  ENABLED  \n"
              "t-1  web   web-1      CONTAINER  DOCKER_COMPOSE  -      4         yes      \n"
              "\n"
              "Configuration: {\"port\":8080}\n");

    auto& enabling = harness.addGateway<Gateway>();
    EXPECT_CALL(enabling, listDeploymentTargets()).WillOnce(Return(targets()));
    EXPECT_CALL(enabling, enableDeploymentTarget("t-2"))
        .WillOnce(Return(targetResult(apiTarget())));
    // `api` is the target's name and not its reference `api-1`, so either form is accepted. The
    // output holds the `t-1` text although the record returned is `t-2`, which shows that JSON
    // mode passes the raw reply through.
    const auto enabled = harness.run({"target", "enable", "api", "--output", "json"});
    EXPECT_EQ(enabled.out, std::string(kTargetJson) + "\n");
}

TEST_F(DeploymentCommands, DisableAsksNothing) {
    for (const bool json : {false, true}) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listDeploymentTargets()).WillOnce(Return(targets()));
        // Disabling is carried out by the gateway's delete call, yet the command asks no question
        // and does not require `--yes` with JSON output, unlike agent deletion.
        EXPECT_CALL(gateway, deleteDeploymentTarget("t-1"));
        const auto result = json ? harness.run({"target", "disable", "web", "--output", "json"})
                                 : harness.run({"target", "disable", "web"});
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, json ? "{\"enabled\":false,\"id\":\"t-1\"}\n"
                                   : "Disabled deployment target web\n");
    }
}

TEST_F(DeploymentCommands, CreateReadsTheConfigurationFromStdinOrAFile) {
    records::DeploymentTargetDraft expected;
    expected.name = "web";
    expected.referenceName = "web-1";
    expected.targetKind = "CONTAINER";
    expected.updateStrategy = "DOCKER_COMPOSE";
    // The configuration is sent as compact JSON with sorted keys. The input below has `z` before
    // `a`, extra spaces and a line break, and none of these reach the service.
    expected.configuration = R"({"a":[1,2],"z":"x"})";
    EXPECT_CALL(harness.addGateway<Gateway>(), createDeploymentTarget(expected))
        .WillOnce(Return(targetResult()));
    // Kind and strategy are normalised before sending: `container` becomes `CONTAINER`, and
    // `docker-compose` becomes `DOCKER_COMPOSE`, with the hyphen turned into an underscore.
    const auto fromStdin =
        harness.run({"target", "create", "web", "--reference", "web-1", "--kind", "container",
                     "--strategy", "docker-compose", "--config", "-", "--quiet"},
                    "{ \"z\": \"x\",\n  \"a\": [1, 2] }\n");
    EXPECT_EQ(fromStdin.failure, "");
    EXPECT_EQ(fromStdin.out, "t-1\n");

    const TemporaryFile file(R"({"replicas":2})");
    // The draft is reused, so name and reference keep their values from the first half.
    // `Docker_Stack` below shows that underscores and mixed case are accepted as well.
    expected.agentId = "a-9";
    expected.targetKind = "SWARM";
    expected.updateStrategy = "DOCKER_STACK";
    expected.configuration = R"({"replicas":2})";
    EXPECT_CALL(harness.addGateway<Gateway>(), createDeploymentTarget(expected))
        .WillOnce(Return(targetResult()));
    const auto fromFile =
        harness.run({"target", "create", "web", "--reference", "web-1", "--kind", "SWARM",
                     "--strategy", "Docker_Stack", "--config", file.path(), "--agent", "a-9"});
    EXPECT_EQ(fromFile.failure, "");
}

TEST_F(DeploymentCommands, CreateRefusesBadOptionsBeforeCallingTheService) {
    const TemporaryFile array("[1,2]");
    const TemporaryFile broken("{\"a\":");
    const std::string missing =
        (std::filesystem::temp_directory_path() / "velm-no-such-config.json").string();
    // The first two cases point at a file that is itself unacceptable, so getting the option's
    // message shows that kind and strategy are checked before the configuration content. Wrong
    // values are invalid arguments, while a file that cannot be opened is a runtime failure. A
    // directory counts as such a file, although some platforms let a stream open one.
    struct Case {
        const char* name;
        std::string kind;
        std::string strategy;
        std::string config;
        std::string failureKind;
        std::string failure;
    } cases[] = {
        {"kind", "vm", "docker-compose", array.path(), "invalid_argument",
         "--kind has an invalid value: vm"},
        {"strategy", "machine", "compose", array.path(), "invalid_argument",
         "--strategy has an invalid value: compose"},
        {"array", "machine", "docker-swarm", array.path(), "invalid_argument",
         "deployment target configuration must be a JSON object"},
        {"missing file", "machine", "docker-swarm", missing, "runtime",
         "cannot open file: " + missing},
        {"directory", "machine", "docker-swarm", std::filesystem::temp_directory_path().string(),
         "runtime", "cannot open file: " + std::filesystem::temp_directory_path().string()},
    };
    for (const Case& c : cases) {
        harness.addGateway<Gateway>();
        const auto result = harness.run({"target", "create", "web", "--reference", "r", "--kind",
                                         c.kind, "--strategy", c.strategy, "--config", c.config});
        EXPECT_EQ(result.failureKind, c.failureKind) << c.name;
        EXPECT_EQ(result.failure, c.failure) << c.name;
    }
    harness.addGateway<Gateway>();
    const auto parse =
        harness.run({"target", "create", "web", "--reference", "r", "--kind", "machine",
                     "--strategy", "docker-swarm", "--config", broken.path()});
    EXPECT_EQ(parse.failureKind, "invalid_argument");
    // The text after the prefix comes from the parser, so the test pins the prefix and merely
    // requires that something follows it.
    EXPECT_EQ(parse.failure.rfind("cannot parse deployment target configuration: ", 0), 0U)
        << parse.failure;
    EXPECT_GT(parse.failure.size(),
              std::string("cannot parse deployment target configuration: ").size());
}

TEST_F(DeploymentCommands, UpdateKeepsUnchangedFieldsAndSendsTheRevisionRead) {
    auto current = apiTarget();
    // The listing still reports revision 4 for this target, while the fetch by ID reports 11. The
    // update must carry 11, so a command that took the revision from the listing would fail here.
    current.revision = 11;
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        records::DeploymentTargetDraft draft;
    };
    // The fields are filled by position, so the values must follow the order in which the draft
    // declares its members.
    const records::DeploymentTargetDraft unchanged{current.agentId,        current.name,
                                                   current.referenceName,  current.targetKind,
                                                   current.updateStrategy, current.configuration};
    auto cleared = unchanged;
    // Leaving the agent options out keeps `a-1`, while `--clear-agent` sends no agent at all; the
    // two must not be confused.
    cleared.agentId.reset();
    auto renamed = unchanged;
    renamed.name = "api-v2";
    renamed.agentId = "a-7";
    auto reconfigured = unchanged;
    reconfigured.configuration = R"({"b":true})";
    reconfigured.targetKind = "SWARM";
    reconfigured.updateStrategy = "DOCKER_SWARM";
    reconfigured.referenceName = "api-2";
    const Case cases[] = {
        {"clear agent", {"--clear-agent"}, "", cleared},
        {"name and agent", {"--name", "api-v2", "--agent", "a-7"}, "", renamed},
        {"kind strategy reference config",
         {"--kind", "swarm", "--strategy", "docker-swarm", "--reference", "api-2", "--config", "-"},
         "{\"b\": true}",
         reconfigured},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listDeploymentTargets()).WillOnce(Return(targets()));
        EXPECT_CALL(gateway, getDeploymentTarget("t-2")).WillOnce(Return(targetResult(current)));
        // The whole draft is compared, so a command that sent just the changed fields would not
        // match.
        EXPECT_CALL(gateway, updateDeploymentTarget("t-2", 11, c.draft))
            .WillOnce(Return(targetResult()));
        std::vector<std::string_view> args = {"target", "update", "api", "--quiet"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(args, c.input);
        EXPECT_EQ(result.failure, "") << c.name;
        // The printed ID comes from the reply, which is `t-1` here, and not from the updated
        // target `t-2`.
        EXPECT_EQ(result.out, "t-1\n") << c.name;
    }
}

TEST_F(DeploymentCommands, UpdateChecksItsOptionsAfterFetchingTheTarget) {
    // Both reads are expected even though the options are refused afterwards, and no update call
    // is set up. Moving the option checks ahead of the reads would leave these expectations unmet.
    struct Case {
        std::vector<std::string_view> args;
        std::string failure;
    } cases[] = {
        {{"target", "update", "web"}, "target update requires at least one changed field"},
        {{"target", "update", "web", "--agent", "a-1", "--clear-agent"},
         "--agent and --clear-agent cannot be used together"},
        {{"target", "update", "web", "--kind", "vm"}, "--kind has an invalid value: vm"},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listDeploymentTargets()).WillOnce(Return(targets()));
        EXPECT_CALL(gateway, getDeploymentTarget("t-1")).WillOnce(Return(targetResult()));
        const auto result = harness.run(c.args);
        EXPECT_EQ(result.failureKind, "invalid_argument") << c.failure;
        EXPECT_EQ(result.failure, c.failure);
    }
    // This command line also lacks a changed field, but the unknown name is reported first, right
    // after the listing.
    EXPECT_CALL(harness.addGateway<Gateway>(), listDeploymentTargets()).WillOnce(Return(targets()));
    EXPECT_EQ(harness.run({"target", "update", "nope"}).failure,
              "deployment target not found: nope");
}

// Uses plain `TEST`, because the fixture would already have supplied a token and a workspace. The
// first harness has a workspace but no token; the second has a token but no profile that names a
// workspace.
TEST(DeploymentSession, RequiresSignInAndAWorkspace) {
    ApplicationHarness signedOut;
    signedOut.addProfile("default", "https://api.velmora.test", "ws-1");
    EXPECT_EQ(signedOut.run({"agent", "list"}).failure, "not authenticated; run 'velm auth login'");
    EXPECT_TRUE(signedOut.gatewayConfigs.empty());

    ApplicationHarness noWorkspace;
    noWorkspace.credentials.tokens["default"] = "tok";
    EXPECT_EQ(noWorkspace.run({"target", "list"}).failure,
              "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");
}

}  // namespace
}  // namespace velmora::velm::application
