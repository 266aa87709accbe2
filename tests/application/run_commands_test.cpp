/*
 * Runs the pipeline run commands inside a harness with mocked gateways and checks output, exit
 * status, failures and waits. Show, logs, reports and cancel first find their run through
 * listExecutions and then call the service with its full ID. The helpers build replies that pair
 * records with a JSON body, and the two often differ, so the expected output reveals which one a
 * command prints. Following a log repeats a status request and a log request until the status is
 * final, with the waits collected in harness.sleeps.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/run_log_follower.hpp"
#include "application/support/application_harness.hpp"
#include "application/support/mock_pipeline_gateway.hpp"
#include "application/support/mock_run_gateway.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockWorkspaceGateway, testing::MockPipelineGateway,
                                      testing::MockRunGateway>;

using testing::ApplicationHarness;
using ::testing::InSequence;
using ::testing::Return;
using testing::signIn;
using ::testing::Throw;
using testing::with;

// Fills in what the tests have in common: pipeline pl-1 named build and a fixed start time.
// Leaving out the number gives a run without one, which tables show as a dash and JSON as null.
records::Execution execution(std::string id, std::string status,
                             std::optional<std::int32_t> number = std::nullopt) {
    records::Execution run;
    run.id = std::move(id);
    run.pipelineId = "pl-1";
    run.pipelineName = "build";
    run.executionNumber = number;
    run.status = std::move(status);
    run.startedAt = "2026-12-01T10:00:00Z";
    return run;
}

// Holds one run with gaps, ex-2, and one complete run, ex-1. The gaps exercise the fallbacks: an
// empty pipeline name is shown as the pipeline ID, and an empty start time as a dash. The body has
// a field named extra that no record holds, so it would show up if the body were printed.
records::ApiResult<std::vector<records::Execution>> recentRuns() {
    records::Execution unnamed = execution("ex-2", "RUNNING");
    unnamed.pipelineName = "";
    unnamed.startedAt = "";
    unnamed.completedAt = "";
    records::Execution done = execution("ex-1", "FAILED", 7);
    done.completedAt = "2026-12-01T10:05:00Z";
    done.errorMessage = "step 2 failed";
    return {{unnamed, done}, R"([{"id":"ex-2","extra":true},{"id":"ex-1"}])"};
}

// The record and the body carry the same status, but the body leaves out the other fields. The
// reply is for ex-2 whatever was asked, so it suits tests that select that run.
records::ApiResult<records::Execution> runReply(std::string status) {
    return {execution("ex-2", status, 3), R"({"id":"ex-2","status":")" + status + "\"}"};
}

// Every entry gets the time 10:00:00, so entries cannot be told apart by time. An empty name makes
// the printed line show SHELL in its brackets instead.
records::ExecutionLogEntry logEntry(std::string name, std::string message) {
    return {std::move(name), "SHELL", std::move(message), "10:00:0" + std::to_string(0)};
}

// Returns the first count entries, so a larger count extends a smaller one as a growing log does.
// The count must not exceed 3, or the end iterator would pass the end of the vector. The body,
// such as [3 entries], is not valid JSON and can appear in the output only if it is passed on
// unparsed.
records::ApiResult<std::vector<records::ExecutionLogEntry>> logs(std::size_t count) {
    const std::vector<records::ExecutionLogEntry> all = {
        logEntry("checkout", "cloning"), logEntry("", "make all"), logEntry("test", "42 passed")};
    return {{all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)},
            "[" + std::to_string(count) + " entries]"};
}

TEST(RunList, RecentRunsInEveryMode) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    // JSON wins when --quiet is given as well. It is built from the records: the keys are in
    // alphabetical order, the missing number is null, and the field extra from the body is gone.
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID    PIPELINE  NUMBER  STATUS   STARTED               \n"
         "ex-2  pl-1      -       RUNNING  -                     \n"
         "ex-1  build     7       FAILED   2026-12-01T10:00:00Z  \n"},
        {"quiet", {"--quiet"}, "ex-2\nex-1\n"},
        {"json is rebuilt, not the body",
         {"--output", "json", "--quiet"},
         R"([{"completedAt":"","errorMessage":"","executionNumber":null,"id":"ex-2",)"
         R"("pipelineId":"pl-1","pipelineName":"","startedAt":"","status":"RUNNING"},)"
         R"({"completedAt":"2026-12-01T10:05:00Z","errorMessage":"step 2 failed",)"
         R"("executionNumber":7,"id":"ex-1","pipelineId":"pl-1","pipelineName":"build",)"
         R"("startedAt":"2026-12-01T10:00:00Z","status":"FAILED"}])"
         "\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), listExecutions()).WillOnce(Return(recentRuns()));
        const auto result = harness.run(with({"run", "list"}, c.extra));
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

TEST(RunList, PipelineOptionListsThatPipelinesRuns) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    records::Pipeline build;
    build.id = "pl-1";
    build.name = "build";
    records::Pipeline deploy;
    deploy.id = "pl-9";
    deploy.name = "deploy";
    // The pipeline name has to be turned into pl-9 before its runs can be requested. How often the
    // list is fetched for that is left open here.
    EXPECT_CALL(gateway, listPipelines())
        .WillRepeatedly(
            Return(records::ApiResult<std::vector<records::Pipeline>>{{build, deploy}, "[]"}));
    // The runs come from the call for one pipeline, so listExecutions has no expectation. An empty
    // result still prints a valid JSON array.
    EXPECT_CALL(gateway, listPipelineExecutions("pl-9"))
        .WillOnce(Return(records::ApiResult<std::vector<records::Execution>>{{}, "[]"}));
    const auto result = harness.run({"run", "list", "--pipeline", "deploy", "--output", "json"});
    EXPECT_EQ(result.out, "[]\n");

    ApplicationHarness missing;
    signIn(missing);
    EXPECT_CALL(missing.addGateway<Gateway>(), listPipelines())
        .WillOnce(Return(records::ApiResult<std::vector<records::Pipeline>>{{build}, "[]"}));
    // Build differs from build only in case, so it is not found, and no runs are requested.
    const auto failed = missing.run({"run", "list", "--pipeline", "Build"});
    EXPECT_EQ(failed.failureKind, "invalid_argument");
    EXPECT_EQ(failed.failure, "pipeline not found: Build");
}

// Both conditions are checked before a gateway is created. Each case lacks one of the two, so its
// message can be traced to one cause, and each is tried with a command that lists, one that reads
// and one that changes something.
TEST(RunCommands, RefuseWithoutTokenOrWorkspace) {
    struct Case {
        const char* name;
        bool token;
        bool workspace;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"signed out", false, true, "not authenticated; run 'velm auth login'"},
        {"no workspace", true, false,
         "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace"},
    };
    for (const Case& c : cases) {
        for (const auto& arguments : std::vector<std::vector<std::string_view>>{
                 {"run", "list"}, {"run", "show", "ex-1"}, {"run", "cancel", "ex-1"}}) {
            ApplicationHarness harness;
            harness.addProfile("default", "https://api.velmora.test",
                               c.workspace ? std::optional<std::string>("ws-1") : std::nullopt);
            // Tokens are stored under the profile name, so this key must equal the name given to
            // addProfile above.
            if (c.token) harness.credentials.tokens["default"] = "tok-access-1";
            const auto result = harness.run(arguments);
            EXPECT_EQ(result.failureKind, "invalid_argument") << c.name;
            EXPECT_EQ(result.failure, c.failure) << c.name;
            // An entry would mean that the command had already set up a connection before
            // refusing.
            EXPECT_TRUE(harness.gatewayConfigs.empty()) << c.name;
        }
    }
}

TEST(RunSelection, UnknownRunFailsBeforeTheOperation) {
    // A strict mock fails the test if show, logs, reports or stop were called.
    for (const std::string_view verb : {"show", "logs", "reports", "cancel"}) {
        ApplicationHarness harness;
        signIn(harness);
        // The lookup itself is expected, since only the list can show that ex-404 does not exist.
        EXPECT_CALL(harness.addGateway<Gateway>(), listExecutions()).WillOnce(Return(recentRuns()));
        const auto result = harness.run({"run", verb, "ex-404"});
        EXPECT_EQ(result.failureKind, "invalid_argument") << verb;
        EXPECT_EQ(result.failure, "run not found: ex-404") << verb;
        EXPECT_EQ(result.out, "") << verb;
    }
}

TEST(RunSelection, AShortIdNamesTheOnlyRunWhoseIdBeginsWithIt) {
    // The first two IDs in the list share b1c6 and part at the fifth character, f against a. The
    // prefix b1c6f is therefore the shortest that selects this run.
    const std::string wanted = "b1c6f0e2-4a5b-4c1d-9e8f-0a1b2c3d4e5f";
    const records::ApiResult<std::vector<records::Execution>> runs = {
        {execution(wanted, "RUNNING"), execution("b1c6a9d4-0000-4000-8000-000000000001", "FAILED"),
         execution("7d3e1f00-0000-4000-8000-000000000002", "SUCCESS")},
        "[]"};
    // Each verb goes on with the whole identifier of the run it selected.
    for (const std::string_view verb : {"show", "logs", "reports", "cancel"}) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(runs));
        // Every expectation names the full ID. A command that passed b1c6f on would match none of
        // them.
        if (verb == "show") {
            EXPECT_CALL(gateway, getExecution(wanted))
                .WillOnce(Return(records::ApiResult<records::Execution>{runs.value[0], "{}"}));
        } else if (verb == "logs") {
            EXPECT_CALL(gateway, getExecutionLogs(wanted)).WillOnce(Return(logs(1)));
        } else if (verb == "reports") {
            EXPECT_CALL(gateway, getExecutionTestReports(wanted))
                .WillOnce(Return(records::ApiResult<std::vector<records::TestReport>>{{}, "[]"}));
        } else {
            EXPECT_CALL(gateway, stopExecution(wanted));
        }
        const auto result = harness.run({"run", verb, "b1c6f"});
        EXPECT_EQ(result.failure, "") << verb;
        EXPECT_EQ(result.status, 0) << verb;
        if (verb == "cancel") {
            // The message also gives the full ID, so the user sees which run a short operand
            // chose.
            EXPECT_EQ(result.out, "Cancellation requested for run " + wanted + "\n");
        }
    }

    // Nothing is stopped when the operand names no single run.
    for (const auto& [operand, failure] : std::vector<std::pair<std::string_view, std::string>>{
             {"b1c6", "run name is ambiguous; use its ID: b1c6"},
             {"7d3", "run not found: 7d3"},
             {"RUNNING", "run not found: RUNNING"}}) {
        // The prefix b1c6 fits two runs and is ambiguous. 7d3 begins a single ID but has just
        // three characters, fewer than a short ID needs, so it is not found. RUNNING is a status,
        // and a status selects nothing.
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), listExecutions()).WillOnce(Return(runs));
        const auto result = harness.run({"run", "cancel", operand});
        EXPECT_EQ(result.failureKind, "invalid_argument") << operand;
        EXPECT_EQ(result.failure, failure) << operand;
    }
}

TEST(RunShow, PrintsTheRunInEveryMode) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID    PIPELINE  NUMBER  STATUS   STARTED               \n"
         "ex-2  build     3       RUNNING  2026-12-01T10:00:00Z  \n"},
        {"quiet", {"--quiet"}, "ex-2\n"},
        {"json body as received",
         {"--output", "json"},
         "{\"id\":\"ex-2\",\"status\":\"RUNNING\"}\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        // In the list ex-2 has no pipeline name and no number, yet the table below shows build and
        // 3. The printed values must therefore come from the getExecution reply.
        EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
        EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("RUNNING")));
        const auto result = harness.run(with({"run", "show", "ex-2"}, c.extra));
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

TEST(RunShow, ServiceFailureReachesTheCaller) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    // The run is still in the list but its details can no longer be fetched. The error from the
    // service has to arrive with its HTTP status, not as an unknown run.
    EXPECT_CALL(gateway, getExecution("ex-1")).WillOnce(Throw(ApiError("run is gone", 404, "{}")));
    const auto result = harness.run({"run", "show", "ex-1"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 404);
}

TEST(RunLogs, PrintsEveryEntryOnceWithoutFollowing) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"table",
         {},
         "10:00:00 [checkout] cloning\n10:00:00 [SHELL] make all\n10:00:00 [test] 42 passed\n"},
        {"quiet prints the lines too",
         {"--quiet"},
         "10:00:00 [checkout] cloning\n10:00:00 [SHELL] make all\n10:00:00 [test] 42 passed\n"},
        {"json", {"--output", "json"}, "[3 entries]\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
        // Without --follow the status is of no interest, so getExecution is not expected and the
        // logs are fetched once, even for a run that is still going.
        EXPECT_CALL(gateway, getExecutionLogs("ex-1")).WillOnce(Return(logs(3)));
        const auto result = harness.run(with({"run", "logs", "ex-1"}, c.extra));
        EXPECT_EQ(result.out, c.out) << c.name;
        // A wait would mean that the command had started to poll.
        EXPECT_TRUE(harness.sleeps.empty()) << c.name;
    }
}

/// Three passes: one entry while queued, three while running, three once the run has ended.
/// Each pass looks at the run before fetching its logs.
void expectThreePasses(Gateway& gateway) {
    // The order set here stays attached to the expectations after this object is gone, so it still
    // holds when the caller runs the command later.
    InSequence order;
    // The run is selected once, before the first pass, and not looked up again in later passes.
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("QUEUED")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(1)));
    // Lower case is not final: the comparison is exact.
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("success")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(3)));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("SUCCESS")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(3)));
}

TEST(RunLogsFollow, PrintsEachEntryOnceAndStopsAtTheFinalStatus) {
    ApplicationHarness harness;
    signIn(harness);
    expectThreePasses(harness.addGateway<Gateway>());
    const auto result = harness.run({"run", "logs", "ex-2", "--follow"});
    EXPECT_EQ(result.status, 0);
    // The passes deliver 1, 3 and 3 entries. The follower prints 1, then the 2 new ones, then
    // none, so each line appears once although checkout was received three times.
    EXPECT_EQ(
        result.out,
        "10:00:00 [checkout] cloning\n10:00:00 [SHELL] make all\n10:00:00 [test] 42 passed\n");
    // Three passes need two waits: there is none before the first pass and none after the final
    // status was seen.
    EXPECT_EQ(harness.sleeps, (std::vector<std::int64_t>{2000, 2000}));
}

TEST(RunLogsFollow, JsonPrintsOnlyTheLastReplyAtTheEnd) {
    ApplicationHarness harness;
    signIn(harness);
    expectThreePasses(harness.addGateway<Gateway>());
    const auto result = harness.run({"run", "logs", "ex-2", "--follow", "--output", "json"});
    EXPECT_EQ(result.status, 0);
    // The first pass returned [1 entries], which must not appear. JSON output holds back until the
    // run has ended and then prints one body, so the result stays a single document.
    EXPECT_EQ(result.out, "[3 entries]\n");
    EXPECT_EQ(harness.sleeps.size(), 2U);
}

TEST(RunLogsFollow, FailedRunEndsWithStatusZeroAndShrinkingLogsPrintNothingTwice) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    InSequence order;
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    // An empty status is not final, so following goes on.
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(3)));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("FAILED")));
    // Fewer entries than the 3 already printed. The follower must cope with a count below its own,
    // printing nothing and not starting over.
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(2)));
    const auto result = harness.run({"run", "logs", "ex-2", "--follow"});
    // The exit status tells whether following worked, not how the run ended, so a FAILED run still
    // gives 0.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(
        result.out,
        "10:00:00 [checkout] cloning\n10:00:00 [SHELL] make all\n10:00:00 [test] 42 passed\n");
    EXPECT_EQ(harness.sleeps.size(), 1U);
}

TEST(RunLogsFollow, EntriesWrittenBeforeTheFinalStatusAreNotLost) {
    // The run wrote its last entry and finished between two passes: the pass that sees it
    // finished still prints that entry.
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    // The status is requested before the logs in each pass. In the reverse order, an entry written
    // between the two requests would be missed when the status turned out to be final.
    InSequence order;
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("RUNNING")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(2)));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("STOPPED")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(3)));
    // The quiet option does not suppress log lines, because they are the result of the command.
    const auto result = harness.run({"run", "logs", "ex-2", "--follow", "--quiet"});
    EXPECT_EQ(
        result.out,
        "10:00:00 [checkout] cloning\n10:00:00 [SHELL] make all\n10:00:00 [test] 42 passed\n");
    EXPECT_EQ(harness.sleeps, (std::vector<std::int64_t>{2000}));
}

TEST(RunFinalStatus, ExactAndCaseSensitive) {
    // Both spellings, CANCELLED and CANCELED, are accepted as final.
    for (const char* finalStatus :
         {"SUCCESS", "FAILED", "CANCELLED", "CANCELED", "STOPPED", "SKIPPED"}) {
        EXPECT_TRUE(isFinalRunStatus(finalStatus)) << finalStatus;
    }
    // Any other text counts as still going, including lower case, a trailing space and the empty
    // string. Following a run with such a status would continue.
    for (const char* going : {"", "RUNNING", "QUEUED", "success", "FAILED ", "PENDING"}) {
        EXPECT_FALSE(isFinalRunStatus(going)) << going;
    }
}

TEST(RunReports, PrintsReportsInEveryMode) {
    records::TestReport unit;
    unit.id = "tr-1";
    unit.actionId = "act-1";
    unit.actionName = "unit tests";
    unit.format = "JUNIT";
    unit.tests = 42;
    unit.failures = 1;
    unit.errors = 0;
    unit.skipped = 2;
    unit.durationSeconds = 12.5;
    // Copied after the fields of unit are filled in, so the two reports differ only in what is
    // changed below.
    records::TestReport unnamed = unit;
    unnamed.id = "tr-2";
    unnamed.actionName = "";
    // Too small for six decimals, so the table shows 0.000000 and not an exponent.
    unnamed.durationSeconds = 0.0000004;
    // The body lists tr-1 alone while the records hold two reports. JSON output shows one report
    // and the other modes two, which tells the body from the records. An empty action name is
    // replaced by the action ID, act-1.
    const records::ApiResult<std::vector<records::TestReport>> reply{{unit, unnamed},
                                                                     R"([{"id":"tr-1"}])"};
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"table",
         {},
         "ACTION      FORMAT  TESTS  FAILURES  ERRORS  SKIPPED  SECONDS    \n"
         "unit tests  JUNIT   42     1         0       2        12.500000  \n"
         "act-1       JUNIT   42     1         0       2        0.000000   \n"},
        {"quiet", {"--quiet"}, "tr-1\ntr-2\n"},
        {"json", {"--output", "json", "--quiet"}, "[{\"id\":\"tr-1\"}]\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
        EXPECT_CALL(gateway, getExecutionTestReports("ex-1")).WillOnce(Return(reply));
        const auto result = harness.run(with({"run", "reports", "ex-1"}, c.extra));
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

TEST(RunCancel, StopsTheRunWithoutConfirmation) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    // The quiet option prints nothing at all here, unlike in the listing commands, where it prints
    // IDs. The JSON is put together by the command itself, as no reply body is set up for
    // stopExecution.
    const std::vector<Case> cases = {
        {"table", {}, "Cancellation requested for run ex-2\n"},
        {"quiet", {"--quiet"}, ""},
        {"json", {"--output", "json"}, "{\"cancellationRequested\":true,\"id\":\"ex-2\"}\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
        EXPECT_CALL(gateway, stopExecution("ex-2")).Times(1);
        const auto result = harness.run(with({"run", "cancel", "ex-2"}, c.extra));
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        // An empty error stream shows that no question was asked. No input is supplied either.
        EXPECT_EQ(result.err, "") << c.name;
    }
}

TEST(RunCancel, ConflictFromTheServiceIsReported) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    // The list already shows ex-1 as FAILED, but the command still sends the request and leaves
    // the decision to the service.
    EXPECT_CALL(gateway, stopExecution("ex-1"))
        .WillOnce(Throw(ApiError("run has already finished", 409, "{}")));
    const auto result = harness.run({"run", "cancel", "ex-1"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 409);
    // The confirmation may be printed only after the service has accepted the request.
    EXPECT_EQ(result.out, "");
}

TEST(RunSelection, WorkspaceOptionChoosesTheWorkspaceFirst) {
    ApplicationHarness harness;
    // The profile has no active workspace, so the command depends on the --workspace option.
    harness.addProfile("default", "https://api.velmora.test");
    harness.credentials.tokens["default"] = "tok-access-1";
    records::Workspace acme;
    acme.id = "ws-acme";
    acme.slug = "acme";
    acme.name = "Acme";
    // Two gateways are used one after the other, and they are taken in the order added. The first
    // finds the ID behind the slug acme; the second, created with that ID, handles the run.
    EXPECT_CALL(harness.addGateway<Gateway>(), listWorkspaces())
        .WillOnce(Return(records::ApiResult<std::vector<records::Workspace>>{{acme}, "[]"}));
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("RUNNING")));
    const auto result = harness.run({"run", "show", "ex-2", "--workspace", "acme", "--quiet"});
    EXPECT_EQ(result.out, "ex-2\n");
    // An assertion that ends the test on failure, because the next line reads the second element.
    ASSERT_EQ(harness.gatewayConfigs.size(), 2U);
    EXPECT_EQ(harness.gatewayConfigs[1].workspaceId(), "ws-acme");
}

}  // namespace
}  // namespace velmora::velm::application
