/*
 * Runs the `dashboard` commands against a mocked gateway and compares their table, quiet and JSON
 * output character for character. A table of cases pairs a command line with a function that sets
 * the gateway expectation and with the expected text, and one loop runs them. The other tests
 * cover what stops a command before a gateway is opened and what the caller sees when the service
 * refuses.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_run_gateway.hpp"

namespace velmora::velm::application {
namespace {

using testing::ApplicationHarness;
using Gateway = testing::MockGateways<testing::MockRunGateway>;
using ::testing::Return;
using testing::signIn;
using ::testing::Throw;

struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // A plain function pointer, so a lambda used here must capture nothing. `recent` and
    // `pipelines` fit as they are; `stats` also takes a duration and needs a wrapping lambda.
    void (*expect)(Gateway&);
    std::string out;
};

void stats(Gateway& gateway, std::string avgDuration) {
    // The rate 87.5 is printed with six decimals, as `87.500000%`.
    records::DashboardStats value{12, 3, 87.5, std::move(avgDuration)};
    EXPECT_CALL(gateway, getDashboardStats())
        .WillOnce(
            Return(records::ApiResult<records::DashboardStats>{value, R"({"totalPipelines":12})"}));
}

// The raw text `[1,2]` has nothing in common with the items, so the JSON case passes only if the
// command prints the reply unchanged. The empty message of the second item stays blank in the
// table.
void recent(Gateway& gateway) {
    const std::vector<records::RecentActivity> items = {
        {"ex-9", "build", "web", "SUCCESS", "2 minutes ago", "all green"},
        {"ex-8", "deploy", "api", "FAILED", "1 hour ago", ""}};
    EXPECT_CALL(gateway, getRecentActivity())
        .WillOnce(Return(records::ApiResult<std::vector<records::RecentActivity>>{items, "[1,2]"}));
}

// `pl-2` has no status, time or run. Unlike the empty message in `recent`, these print as `-`.
void pipelines(Gateway& gateway) {
    const std::vector<records::PipelineStatus> items = {
        {"pl-1", "build", "web", "SUCCESS", "2026-12-01T10:00:00Z", "ex-9"},
        {"pl-2", "lint", "web", "", "", ""}};
    EXPECT_CALL(gateway, getPipelinesStatus())
        .WillOnce(Return(records::ApiResult<std::vector<records::PipelineStatus>>{items, "[]"}));
}

TEST(DashboardCommands, PrintEveryResultInEveryMode) {
    // Quiet mode prints one ID per line; the statistics have no ID, so `show --quiet` prints
    // nothing. When `--quiet` and JSON output are both given, JSON wins.
    const std::vector<Case> cases = {
        {"show table",
         {"dashboard", "show"},
         [](Gateway& g) { stats(g, "4m 10s"); },
         "PIPELINES  EXECUTIONS TODAY  SUCCESS RATE  AVERAGE DURATION  \n"
         "12         3                 87.500000%    4m 10s            \n"},
        {"show without duration",
         {"dashboard", "show"},
         [](Gateway& g) { stats(g, ""); },
         "PIPELINES  EXECUTIONS TODAY  SUCCESS RATE  AVERAGE DURATION  \n"
         "12         3                 87.500000%    -                 \n"},
        {"show quiet prints nothing",
         {"dashboard", "show", "--quiet"},
         [](Gateway& g) { stats(g, ""); },
         ""},
        {"show json",
         {"dashboard", "show", "--output", "json", "--quiet"},
         [](Gateway& g) { stats(g, ""); },
         "{\"totalPipelines\":12}\n"},
        {"recent table",
         {"dashboard", "recent"},
         recent,
         "RUN   PIPELINE  PROJECT  STATUS   WHEN           MESSAGE    \n"
         "ex-9  build     web      SUCCESS  2 minutes ago  all green  \n"
         "ex-8  deploy    api      FAILED   1 hour ago                \n"},
        {"recent quiet", {"dashboard", "recent", "--quiet"}, recent, "ex-9\nex-8\n"},
        {"recent json", {"dashboard", "recent", "--output", "json"}, recent, "[1,2]\n"},
        {"pipelines table",
         {"dashboard", "pipelines"},
         pipelines,
         "ID    PIPELINE  PROJECT  LAST STATUS  LAST RUN              RUN ID  \n"
         "pl-1  build     web      SUCCESS      2026-12-01T10:00:00Z  ex-9    \n"
         "pl-2  lint      web      -            -                     -       \n"},
        {"pipelines quiet", {"dashboard", "pipelines", "--quiet"}, pipelines, "pl-1\npl-2\n"},
        {"pipelines json", {"dashboard", "pipelines", "--output", "json"}, pipelines, "[]\n"},
    };
    for (const Case& c : cases) {
        // With a fresh harness for each case, exactly one gateway configuration is recorded, and
        // index 0 below belongs to this run.
        ApplicationHarness harness;
        signIn(harness);
        c.expect(harness.addGateway<Gateway>());
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        ASSERT_EQ(harness.gatewayConfigs.size(), 1U) << c.name;
        EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), "ws-1") << c.name;
    }
}

TEST(DashboardCommands, RefuseWithoutTokenOrWorkspace) {
    ApplicationHarness signedOut;
    // The workspace is set here, so the missing token is the one reason to refuse. The second
    // harness turns this round: a token, but no workspace.
    signedOut.addProfile("default", "https://api.velmora.test", "ws-1");
    const auto noToken = signedOut.run({"dashboard", "show"});
    EXPECT_EQ(noToken.failureKind, "invalid_argument");
    EXPECT_EQ(noToken.failure, "not authenticated; run 'velm auth login'");

    ApplicationHarness noWorkspace;
    noWorkspace.addProfile("default", "https://api.velmora.test");
    noWorkspace.credentials.tokens["default"] = "tok-access-1";
    const auto result = noWorkspace.run({"dashboard", "recent"});
    EXPECT_EQ(result.failure,
              "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");
    EXPECT_TRUE(noWorkspace.gatewayConfigs.empty());
}

TEST(DashboardCommands, ServiceFailureReachesTheCaller) {
    ApplicationHarness harness;
    signIn(harness);
    EXPECT_CALL(harness.addGateway<Gateway>(), getPipelinesStatus())
        .WillOnce(Throw(ApiError("forbidden", 403, "{}")));
    const auto result = harness.run({"dashboard", "pipelines"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 403);
    // Nothing may be printed before the failure, or a script could take partial output for a
    // result.
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace velmora::velm::application
