/*
 * Drives the waiting commands (run wait, pipeline run with --follow, run logs with --follow)
 * through a harness with mocked gateways, and checks exit status, output, error text and the
 * pauses between looks at the run. Small builders make replies about a single run, ex-2, and the
 * expectation helpers queue them, so a test mostly states which statuses the run shows in turn.
 * Pauses are read back from the harness as milliseconds, which lets the tests pin down polling,
 * deadlines and growing retry pauses exactly or within bounds. The later tests cover outages, and
 * the last two swap in a recording console to check the live status line and interrupt handling.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/run_wait_options.hpp"
#include "application/support/application_harness.hpp"
#include "application/support/mock_pipeline_gateway.hpp"
#include "application/support/mock_run_gateway.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockWorkspaceGateway, testing::MockPipelineGateway,
                                      testing::MockRunGateway>;

using testing::ApplicationHarness;
using ::testing::HasSubstr;
using ::testing::InSequence;
using ::testing::Return;
using testing::signIn;
using ::testing::Throw;
using testing::with;
using velm::testing::ScopedEnvironment;

// Only the status and error message vary; the rest is fixed because expected texts depend on it.
// The id appears in the messages, the name and number in the table and the status line, and the
// start time is the zero point for the elapsed time shown there.
records::Execution execution(std::string status, std::string errorMessage = "") {
    records::Execution run;
    run.id = "ex-2";
    run.pipelineId = "pl-1";
    run.pipelineName = "build";
    run.executionNumber = 3;
    run.status = std::move(status);
    run.startedAt = "1970-01-01T00:00:00Z";
    run.errorMessage = std::move(errorMessage);
    return run;
}

// Pairs the parsed run with a raw body that carries only the status, so runReply("SUCCESS") has
// the body {"status":"SUCCESS"}, the very text the JSON output test expects. The status is copied
// into execution() rather than moved, because the body is built from it afterwards.
records::ApiResult<records::Execution> runReply(std::string status, std::string errorMessage = "") {
    return {execution(status, std::move(errorMessage)), R"({"status":")" + status + "\"}"};
}

// The listing shows ex-2 as RUNNING, so a command that finds its run here knows a status before
// its first look. The deadline test in which no look is answered depends on that.
records::ApiResult<std::vector<records::Execution>> recentRuns() {
    return {{execution("RUNNING")}, "[]"};
}

records::ApiResult<std::vector<records::ExecutionLogEntry>> logs(std::size_t count) {
    std::vector<records::ExecutionLogEntry> entries;
    for (std::size_t index = 1; index <= count; ++index) {
        entries.push_back({"step", "SHELL", "line " + std::to_string(index), "10:00"});
    }
    return {entries, "[" + std::to_string(count) + "]"};
}

// Maps the name build, as typed on the command line, to the id pl-1 that startExecution is
// expected to receive.
records::ApiResult<std::vector<records::Pipeline>> pipelines() {
    records::Pipeline build;
    build.id = "pl-1";
    build.name = "build";
    return {{build}, "[]"};
}

// HTTP status 0 stands for a request that got no response. The final true is what the errors that
// get sent again in these tests have in common; the 502 below sets it too, while the errors that
// end a wait at once leave it out.
ApiError noAnswer() {
    return ApiError("Velmora API returned HTTP 0 (connection refused by 127.0.0.1:8443)", 0, "",
                    true);
}

/// The three ways of waiting for the run ex-2, each with what it calls before and during the
/// wait. `looks` are the statuses the run shows, one per look.
struct WaitingCommand {
    const char* name;
    std::vector<std::string_view> arguments;
    // Chooses between expecting a start by pipeline name and expecting a lookup in the recent
    // runs.
    bool startsTheRun = false;
    // Allows log requests during the wait; for the other commands such a request is unexpected.
    bool readsLogs = false;
};

// Order matters in two ways. Tests that need plain run wait take element 0, and --exit-status has
// to stay the last argument of the other two, because one test removes it with pop_back.
const std::vector<WaitingCommand> waitingCommands = {
    {"run wait", {"run", "wait", "ex-2"}},
    {"pipeline run", {"pipeline", "run", "build", "--follow", "--exit-status"}, true},
    {"run logs", {"run", "logs", "ex-2", "--follow", "--exit-status"}, false, true},
};

/// What the command does before its wait: start the run, or find it among the recent ones.
void expectTheRunToWaitFor(Gateway& gateway, const WaitingCommand& command) {
    if (command.startsTheRun) {
        EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
        // The reply to the start is not one of the looks; polling with getExecution comes after
        // it.
        EXPECT_CALL(gateway, startExecution("pl-1")).WillOnce(Return(runReply("QUEUED")));
    } else {
        EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    }
}

// Queues one reply per look, which also fixes the number of getExecution calls: with four looks, a
// third or a fifth call count fails the test. Log requests may happen any number of times,
// including none, so tests that care about them set their own expectations.
void expectWait(Gateway& gateway, const WaitingCommand& command,
                const std::vector<records::ApiResult<records::Execution>>& looks) {
    expectTheRunToWaitFor(gateway, command);
    // EXPECT_CALL returns a reference to the expectation held by the mock, so actions can be added
    // to it in a loop.
    auto& status = EXPECT_CALL(gateway, getExecution("ex-2"));
    for (const auto& look : looks) {
        status.WillOnce(Return(look));
    }
    if (command.readsLogs) {
        EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillRepeatedly(Return(logs(1)));
    }
}

// Each command ends with 0 for success or a skipped run, 7 for a failed one and 8 for a cancelled
// or stopped one, in either spelling of cancelled. Only a failure writes to the error stream, and
// result.failure stays empty because the command itself worked.
TEST(RunWait, TheRunsEndGivesTheExitStatus) {
    struct Case {
        std::string status;
        std::string errorMessage;
        int exitStatus;
        std::string err;
    };
    // The two FAILED rows differ in the error message: when present it follows a colon, and when
    // empty the colon goes as well.
    const std::vector<Case> cases = {
        {"SUCCESS", "", 0, ""},
        {"SKIPPED", "", 0, ""},
        {"FAILED", "step 2 failed", 7,
         "velm: run ex-2 FAILED: step 2 failed (velm run reports ex-2 shows its test reports)\n"},
        {"FAILED", "", 7, "velm: run ex-2 FAILED (velm run reports ex-2 shows its test reports)\n"},
        {"CANCELLED", "", 8, ""},
        {"CANCELED", "", 8, ""},
        {"STOPPED", "", 8, ""},
    };
    for (const WaitingCommand& command : waitingCommands) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(command.name) + " " + c.status);
            ApplicationHarness harness;
            signIn(harness);
            expectWait(harness.addGateway<Gateway>(), command,
                       {runReply("RUNNING"), runReply(c.status, c.errorMessage)});
            const auto result = harness.run(command.arguments);
            EXPECT_EQ(result.failure, "");
            EXPECT_EQ(result.status, c.exitStatus);
            EXPECT_EQ(result.err, c.err);
            // Two looks have a single 2 s pause between them, with none before the first look or
            // after the last.
            EXPECT_EQ(harness.sleeps, (std::vector<std::int64_t>{2000}));
        }
    }
}

// A failed run gives 0 and a silent error stream when the option is left off, so following on its
// own does not turn the run's result into the command's.
TEST(RunWait, WithoutExitStatusFollowingEndsWithZero) {
    for (const WaitingCommand& command : waitingCommands) {
        // This command reports the run's result without needing the option, and its last argument
        // is the run id, which pop_back would remove.
        if (command.arguments[0] == "run" && command.arguments[1] == "wait") {
            continue;
        }
        SCOPED_TRACE(command.name);
        ApplicationHarness harness;
        signIn(harness);
        expectWait(harness.addGateway<Gateway>(), command, {runReply("FAILED", "boom")});
        auto arguments = command.arguments;
        // Takes off --exit-status, the last argument of both remaining commands.
        arguments.pop_back();
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
    }
}

TEST(RunWait, PrintsTheFinalRunAsTheRunRendererDoes) {
    struct Case {
        std::vector<std::string_view> extra;
        std::string out;
    };
    // Plain output has a line for each status seen and then the table, whose columns are padded to
    // the end, so the trailing spaces count. Quiet mode leaves just the id, and JSON mode just the
    // raw body of the final reply, without the earlier RUNNING one.
    const std::vector<Case> cases = {
        {{},
         "Run ex-2: RUNNING\nRun ex-2: SUCCESS\n"
         "ID    PIPELINE  NUMBER  STATUS   STARTED               \n"
         "ex-2  build     3       SUCCESS  1970-01-01T00:00:00Z  \n"},
        {{"--quiet"}, "ex-2\n"},
        {{"--output", "json"}, "{\"status\":\"SUCCESS\"}\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        expectWait(harness.addGateway<Gateway>(), waitingCommands[0],
                   {runReply("RUNNING"), runReply("SUCCESS")});
        const auto result = harness.run(with({"run", "wait", "ex-2"}, c.extra));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
    }
}

// Both options are refused as invalid arguments when --follow is missing, and gatewayConfigs
// staying empty shows that the check comes before any gateway is set up.
TEST(RunWaitOptions, OnlyApplyWithFollowAndNothingIsSent) {
    for (const auto& arguments : std::vector<std::vector<std::string_view>>{
             {"pipeline", "run", "build", "--exit-status"},
             {"pipeline", "run", "build", "--wait-timeout", "30m"},
             {"run", "logs", "ex-2", "--exit-status"},
             {"run", "logs", "ex-2", "--wait-timeout", "30m", "--output", "json"}}) {
        ApplicationHarness harness;
        signIn(harness);
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.failureKind, "invalid_argument");
        EXPECT_THAT(result.failure, HasSubstr(" only applies with --follow"));
        // Index 3 is the refused option in each row, so a new row has to keep it in that place.
        EXPECT_THAT(result.failure, HasSubstr(arguments[3]));
        EXPECT_TRUE(harness.gatewayConfigs.empty());
    }
}

TEST(RunWaitOptions, BadDeadlinesAreUsageErrorsNamingTheOption) {
    // The values probe zero, signs, unknown or missing units, inner blanks, fractions, combined
    // units, hex and the upper bound. The bound is one day, 86400 s: 86401 is one second over it,
    // and 1441m is 86460 s, one minute over.
    for (const char* bad : {"0", "-5", "1y", "30 m", "99999h", "", "s", "1.5h", "24h1s", "86401",
                            "1441m", "+5", "0s", "0x10"}) {
        for (const auto& arguments : std::vector<std::vector<std::string_view>>{
                 {"run", "wait", "ex-2", "--wait-timeout", bad},
                 {"pipeline", "run", "build", "--follow", "--wait-timeout", bad}}) {
            if (*bad == '\0') {
                continue;  // The parser itself refuses an empty value.
            }
            SCOPED_TRACE(bad);
            ApplicationHarness harness;
            signIn(harness);
            const auto result = harness.run(arguments);
            EXPECT_EQ(result.failureKind, "invalid_argument");
            EXPECT_THAT(result.failure, HasSubstr("--wait-timeout"));
            EXPECT_TRUE(harness.gatewayConfigs.empty());
        }
    }
}

// A bare number counts as seconds, and leading zeros do not make it octal. The text shown uses the
// largest unit that divides the value exactly: 600 becomes 10m and 86400 becomes 24h, but 90 stays
// 90s and 3601 stays 3601s. The one-day limit itself is accepted in all three units.
TEST(RunWaitOptions, DeadlinesInEachUnit) {
    struct Case {
        const char* text;
        std::int64_t seconds;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{"90s", 90, "90s"},
                                           {"30m", 1800, "30m"},
                                           {"2h", 7200, "2h"},
                                           {"600", 600, "10m"},
                                           {"1", 1, "1s"},
                                           {"007s", 7, "7s"},
                                           {"24h", 86400, "24h"},
                                           {"86400", 86400, "24h"},
                                           {"1440m", 86400, "24h"},
                                           {"3601", 3601, "3601s"}}) {
        EXPECT_EQ(parseWaitTimeout(c.text).count(), c.seconds) << c.text;
        EXPECT_EQ(durationText(parseWaitTimeout(c.text)), c.shown) << c.text;
    }
}

TEST(RunWaitOptions, OutageLimitFromTheEnvironment) {
    // Unlike --wait-timeout, the variable takes a plain number of seconds, so 5s is refused, as is
    // a leading blank. Zero is within the range and has its own test below.
    for (const char* bad : {"-1", "abc", "86401", "5s", " 5"}) {
        ScopedEnvironment environment("VELM_FOLLOW_OUTAGE", bad);
        ApplicationHarness harness;
        signIn(harness);
        const auto result = harness.run({"pipeline", "run", "build", "--follow"});
        EXPECT_EQ(result.failureKind, "invalid_argument") << bad;
        EXPECT_EQ(result.failure, "VELM_FOLLOW_OUTAGE must be between 0 and 86400 seconds");
        EXPECT_TRUE(harness.gatewayConfigs.empty());
    }
}

// With a 5 s deadline the looks fall at 0, 2, 4 and 5 s, because the third pause is cut from 2 s
// to the 1 s that is left. The command then ends with 9, and its message names the last status
// seen, RUNNING, not the QUEUED of the first looks.
TEST(RunWaitDeadline, StopsWaitingAtTheDeadlineAndNeverCancels) {
    // A strict mock: stopping the run would fail the test.
    for (const WaitingCommand& command : waitingCommands) {
        SCOPED_TRACE(command.name);
        ApplicationHarness harness;
        signIn(harness);
        expectWait(
            harness.addGateway<Gateway>(), command,
            {runReply("QUEUED"), runReply("QUEUED"), runReply("RUNNING"), runReply("RUNNING")});
        const auto result = harness.run(with(command.arguments, {"--wait-timeout", "5"}));
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.status, 9);
        EXPECT_EQ(result.err,
                  "velm: run ex-2 is still RUNNING after 5s; it goes on (velm run cancel ex-2 "
                  "stops it)\n");
        // The last look is at the deadline itself.
        EXPECT_EQ(harness.sleeps, (std::vector<std::int64_t>{2000, 2000, 1000}));
    }
}

// The 1 s deadline is shorter than the usual 2 s pause, so the pause shrinks to 1 s and one more
// look follows. Since that look shows SUCCESS, the result is 0 rather than the 9 of a passed
// deadline.
TEST(RunWaitDeadline, TheLastLookMayStillFindTheRunFinished) {
    ApplicationHarness harness;
    signIn(harness);
    expectWait(harness.addGateway<Gateway>(), waitingCommands[0],
               {runReply("RUNNING"), runReply("SUCCESS")});
    const auto result = harness.run({"run", "wait", "ex-2", "--wait-timeout", "1s"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(harness.sleeps, (std::vector<std::int64_t>{1000}));
}

TEST(RunWaitOutage, RequestsWithoutAnswerAreSentAgainAfterAGrowingPause) {
    for (const WaitingCommand& command : waitingCommands) {
        SCOPED_TRACE(command.name);
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        expectTheRunToWaitFor(gateway, command);
        auto& looks = EXPECT_CALL(gateway, getExecution("ex-2"));
        // One failure for each entry of the backoff table below; the two have to change together.
        for (int failure = 0; failure < 7; ++failure) {
            looks.WillOnce(Throw(noAnswer()));
        }
        looks.WillOnce(Return(runReply("SUCCESS")));
        if (command.readsLogs) {
            // The first look that is answered already shows the end, so the log is read a single
            // time.
            EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(2)));
        }
        const auto result = harness.run(command.arguments);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.status, 0);
        // 1 s doubling to 30 s, each somewhere between half and all of it.
        const std::vector<std::int64_t> backoff = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
        // Stops the test on a mismatch, as the loop below indexes both lists by the same position.
        ASSERT_EQ(harness.sleeps.size(), backoff.size());
        for (std::size_t index = 0; index < backoff.size(); ++index) {
            // The pauses vary, so they are checked against a range: the third, for example, may be
            // anything from 2000 to 4000 ms.
            EXPECT_GE(harness.sleeps[index], backoff[index] / 2) << index;
            EXPECT_LE(harness.sleeps[index], backoff[index]) << index;
        }
    }
}

TEST(RunWaitOutage, LogEntriesAreNeitherRepeatedNorSkippedAcrossAnOutage) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    // Ties the expectations below to the order they are written in, so each look and log request
    // must come in its turn. During the outage it is the log request that is repeated: a fresh
    // look between the failures would break the sequence.
    InSequence order;
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("RUNNING")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(2)));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("RUNNING")));
    // The outage begins between the look and its log request, and a gateway answers 502.
    EXPECT_CALL(gateway, getExecutionLogs("ex-2"))
        .WillOnce(Throw(ApiError("Velmora API returned HTTP 502", 502, "", true)))
        .WillOnce(Throw(noAnswer()))
        .WillOnce(Return(logs(4)));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Return(runReply("SUCCESS")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(5)));
    const auto result = harness.run({"run", "logs", "ex-2", "--follow"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "10:00 [step] line 1\n10:00 [step] line 2\n10:00 [step] line 3\n"
              "10:00 [step] line 4\n10:00 [step] line 5\n");
}

// These errors lack the flag that marks an outage, so they pass through with their own text and
// HTTP status. The single 2 s pause is the normal one between the two looks; no retry pause
// follows the error.
TEST(RunWaitOutage, AnswersThatAreNotAnOutageEndTheWaitAtOnce) {
    for (const int status : {401, 403, 404, 500, 503}) {
        SCOPED_TRACE(status);
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
        // A 503 that says when to come back was the retrying transport's to honour.
        EXPECT_CALL(gateway, getExecution("ex-2"))
            .WillOnce(Return(runReply("RUNNING")))
            .WillOnce(Throw(ApiError("refused", status, "{}")));
        const auto result = harness.run({"run", "wait", "ex-2"});
        EXPECT_EQ(result.failureKind, "api");
        EXPECT_EQ(result.httpStatus, status);
        EXPECT_EQ(result.failure, "refused");
        EXPECT_EQ(harness.sleeps, (std::vector<std::int64_t>{2000}));
    }
}

// After one good look and log read, requests go unanswered until the 20 s limit is used up. The
// failure keeps the text of the last error and adds how long the command held out.
TEST(RunWaitOutage, GivesUpAtTheOutageLimitNamingTheCause) {
    ScopedEnvironment environment("VELM_FOLLOW_OUTAGE", "20");
    ScopedEnvironment debug("VELM_DEBUG", "1");
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    EXPECT_CALL(gateway, getExecution("ex-2"))
        .WillOnce(Return(runReply("RUNNING")))
        .WillRepeatedly(Throw(noAnswer()));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillOnce(Return(logs(1)));
    const auto result = harness.run({"run", "logs", "ex-2", "--follow"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 0);
    EXPECT_EQ(result.failure,
              "Velmora API returned HTTP 0 (connection refused by 127.0.0.1:8443) (gave up "
              "following after 20 s without an answer)");
    // What was printed before the outage stays printed.
    EXPECT_EQ(result.out, "10:00 [step] line 1\n");
    // The first pause is the ordinary one before the second look, so the sum starts at index 1.
    // The retry pauses vary in length, yet they add up to exactly 20000 ms because the last one is
    // cut to what remains of the limit.
    std::int64_t waited = 0;
    for (std::size_t index = 1; index < harness.sleeps.size(); ++index) {
        waited += harness.sleeps[index];
    }
    EXPECT_EQ(waited, 20000);
    // One trace line per retry.
    std::size_t traced = 0;
    // Searching again from one character past each hit counts the occurrences of the prefix, which
    // each trace line has once.
    for (std::size_t at = result.err.find("velm debug: "); at != std::string::npos;
         at = result.err.find("velm debug: ", at + 1)) {
        ++traced;
    }
    EXPECT_EQ(traced, harness.sleeps.size() - 1);
    EXPECT_THAT(result.err, HasSubstr("velm debug: no answer while following run ex-2 "
                                      "(Velmora API returned HTTP 0 (connection refused"));
}

// With a limit of 0 the first unanswered look ends the command without a pause. The error text
// comes through unchanged, without the note about giving up that a longer limit adds.
TEST(RunWaitOutage, ZeroOutageLimitEndsAtTheFirstFailure) {
    ScopedEnvironment environment("VELM_FOLLOW_OUTAGE", "0");
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    EXPECT_CALL(gateway, getExecution("ex-2")).WillOnce(Throw(noAnswer()));
    const auto result = harness.run({"run", "wait", "ex-2"});
    EXPECT_EQ(result.failure, "Velmora API returned HTTP 0 (connection refused by 127.0.0.1:8443)");
    EXPECT_TRUE(harness.sleeps.empty());
    EXPECT_EQ(result.err, "");
}

// A deadline reached during an outage ends like any other deadline, with 9 and no API failure. No
// look is ever answered here, so the RUNNING in the message comes from the listing of recent runs.
TEST(RunWaitOutage, TheDeadlineEndsAnOutageToo) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    // The number of looks depends on the varying pauses, so it is left open; their sum is what
    // gets checked.
    EXPECT_CALL(gateway, getExecution("ex-2")).WillRepeatedly(Throw(noAnswer()));
    const auto result = harness.run({"run", "wait", "ex-2", "--wait-timeout", "10s"});
    EXPECT_EQ(result.status, 9);
    EXPECT_EQ(result.err,
              "velm: run ex-2 is still RUNNING after 10s; it goes on (velm run cancel ex-2 "
              "stops it)\n");
    std::int64_t waited = 0;
    for (const std::int64_t sleep : harness.sleeps) {
        waited += sleep;
    }
    EXPECT_EQ(waited, 10000);
}

// Without an answer there is no telling whether the start arrived, and sending it again could
// start a second run. The same error that is retried while looking at a run therefore ends the
// command here, with no pause.
TEST(RunWaitOutage, AStartWithoutAnswerIsNeverSentAgain) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listPipelines()).WillOnce(Return(pipelines()));
    EXPECT_CALL(gateway, startExecution("pl-1")).WillOnce(Throw(noAnswer()));
    const auto result = harness.run({"pipeline", "run", "build", "--follow", "--exit-status"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_TRUE(harness.sleeps.empty());
}

/// Records what a wait asks of the console, with the line's text as it reads when shown (the
/// fake clock stands still meanwhile) and the output stream's length at each step.
class RecordingWaitConsole : public port::WaitConsole {
  public:
    // Holds the harness by reference, as the harness in turn shares ownership of the console; the
    // harness has to outlive it. The flag is the answer canShowLine gives.
    explicit RecordingWaitConsole(ApplicationHarness& harness, bool terminal = true)
        : harness_(harness), terminal_(terminal) {}

    bool canShowLine() override { return terminal_; }
    // Evaluates the text at once against the harness clock, so the event holds the words as they
    // stood at that moment.
    void showLine(LineText text) override { events.push_back("line " + text(harness_.clock)); }
    void clearLine() override { events.push_back("clear"); }
    void writeAbove(const std::function<void()>& write) override {
        events.push_back("above");
        // The callback does the actual printing; without this call the log lines would be missing
        // from the output.
        write();
    }
    void interruptWith(std::string notice) override { events.push_back("interrupt " + notice); }
    void restoreInterrupt() override { events.push_back("restore"); }

    // Kept in call order and public, so that tests can check which step came first and which came
    // last.
    std::vector<std::string> events;

  private:
    ApplicationHarness& harness_;
    bool terminal_;
};

TEST(RunWaitConsole, TheLineFollowsTheRunAndPrintsGoAboveIt) {
    ApplicationHarness harness;
    signIn(harness);
    // 65 s after the run's start (1970-01-01T00:00:00Z on the wall clock).
    harness.wallClock += std::chrono::seconds(65);
    // Both clocks move together: the run's start is a wall-clock time, while the line's text is
    // worked out from this one.
    harness.clock += std::chrono::seconds(65);
    // The test keeps its own share of the console to read the events once the command is done.
    auto console = std::make_shared<RecordingWaitConsole>(harness);
    harness.waitConsole = console;
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listExecutions()).WillOnce(Return(recentRuns()));
    EXPECT_CALL(gateway, getExecution("ex-2"))
        .WillOnce(Throw(noAnswer()))
        .WillOnce(Return(runReply("RUNNING")))
        .WillOnce(Return(runReply("SUCCESS")));
    EXPECT_CALL(gateway, getExecutionLogs("ex-2")).WillRepeatedly(Return(logs(1)));
    const auto result = harness.run({"run", "logs", "ex-2", "--follow"});
    EXPECT_EQ(result.status, 0);
    // Guards the fixed indexes and the end() - 2 below, which need enough events to be valid.
    ASSERT_GE(console->events.size(), 4U);
    EXPECT_EQ(console->events[0],
              "interrupt velm: stopped following run ex-2; it goes on (velm run cancel ex-2 "
              "stops it)");
    // The spinner shows the second: 65 s is its second position.
    EXPECT_EQ(console->events[1], "line / build #3 RUNNING 1m05s");
    // An outage shows how long it has lasted.
    EXPECT_EQ(console->events[2], "line / build #3 RUNNING 1m05s (no answer for 0s)");
    // The line is erased before normal interrupt handling comes back, and nothing follows either
    // step.
    EXPECT_EQ(std::vector(console->events.end() - 2, console->events.end()),
              (std::vector<std::string>{"clear", "restore"}));
    EXPECT_NE(std::find(console->events.begin(), console->events.end(), "above"),
              console->events.end());
    EXPECT_EQ(result.out, "10:00 [step] line 1\n");
}

// One pass has a terminal but asks for JSON, the other has plain output but no terminal; either is
// enough to suppress the status line. The interrupt notice is still installed first and removed
// last, so Ctrl-C is covered for the whole wait.
TEST(RunWaitConsole, NoLineInJsonModeOrWithoutATerminalButCtrlCIsHandled) {
    for (const bool terminal : {true, false}) {
        ApplicationHarness harness;
        signIn(harness);
        auto console = std::make_shared<RecordingWaitConsole>(harness, terminal);
        harness.waitConsole = console;
        expectWait(harness.addGateway<Gateway>(), waitingCommands[0], {runReply("SUCCESS")});
        const auto result = harness.run(
            terminal ? std::vector<std::string_view>{"run", "wait", "ex-2", "--output", "json"}
                     : std::vector<std::string_view>{"run", "wait", "ex-2"});
        EXPECT_EQ(result.status, 0);
        for (const std::string& event : console->events) {
            EXPECT_FALSE(event.starts_with("line") || event == "clear") << event;
        }
        EXPECT_TRUE(console->events.front().starts_with("interrupt "));
        EXPECT_EQ(console->events.back(), "restore");
    }
}

}  // namespace
}  // namespace velmora::velm::application
