/*
 * Runs the `velm status` command from its command line to its exit status and output streams,
 * without a network. A run normally queues one canned response in the harness's transport script,
 * and the command then fetches the root of the configured server and judges the reply. The tests
 * compare the printed text and also look at the requests and client configurations that the
 * harness recorded on the way. Any reply the server itself gives below 500 counts as available in
 * the cases covered, even an error such as 404.
 */
#include "application/status_command.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "application/support/application_harness.hpp"
#include "application/support/fake_http_transport.hpp"
#include "cli/command_line.hpp"

namespace velmora::velm::application {
namespace {

using testing::FakeHttpTransport;
using testing::localTimeout;
using testing::replyWith;

constexpr const char* kServer = "https://api.velmora.test";

struct StatusRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs `velm status` with the extra arguments against a transport answering `response`.
class StatusCommandTest : public ::testing::Test {
  protected:
    // Queues its stub on each call, so the command must send exactly one GET of "/" per call. A
    // request that is not sent leaves a stub behind, which would answer a later run or fail the
    // test at its end; an additional request finds the queue empty. Exceptions from the command
    // pass through to the test.
    StatusRun runStatus(const port::HttpTransportResponse& response,
                        std::vector<std::string_view> extraArguments = {}) {
        script->stubs.push_back({port::HttpMethod::GET, "/", response});
        std::vector<std::string_view> arguments{"status"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        // The application is new for each call but the harness is not, so recorded requests and
        // configurations add up when a test calls this more than once.
        CliApplication application(harness.dependencies());
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        StatusRun run;
        run.status = application.run(cli::parseCommandLine(arguments), in, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    testing::ApplicationHarness harness;
    // These references bind to members of the harness while the fixture is constructed, so they
    // have to be declared after it.
    std::shared_ptr<FakeHttpTransport::Script>& script = harness.transportScript;
    std::vector<config::ClientConfig>& configs = harness.transportConfigs;
};

struct ReplyCase {
    const char* name;
    port::HttpTransportResponse response;
    // Decides the expected exit status, 0 or 1, as well as the stream.
    bool available;
    /// The line of table mode: on stdout when available, else on stderr.
    std::string line;
    // Kept apart from the response's own code because the two can differ: a local timeout carries
    // 408 in the response but is reported as 0.
    int jsonStatusCode;
};

port::HttpTransportResponse refusedReply() {
    port::HttpTransportResponse refused = replyWith(0);
    refused.failure = "connection refused by 127.0.0.1:8443";
    return refused;
}

// The border lies between 499 and 500. A 408 sent by the server still proves that it is reachable,
// while localTimeout() has the same code with timedOut set and counts as unavailable. Its message
// says 30 seconds although the response text speaks of 5, so the number does not come from the
// response.
std::vector<ReplyCase> replyCases() {
    const std::string server = kServer;
    return {
        {"ok", replyWith(200, "<html>"), true, "Velmora is available at " + server + " (HTTP 200)",
         200},
        {"not found at root", replyWith(404), true,
         "Velmora is available at " + server + " (HTTP 404)", 404},
        {"timeout answered by the server", replyWith(408), true,
         "Velmora is available at " + server + " (HTTP 408)", 408},
        {"last client error", replyWith(499), true,
         "Velmora is available at " + server + " (HTTP 499)", 499},
        {"server error", replyWith(500), false, "Velmora at " + server + " returned HTTP 500", 500},
        {"unavailable", replyWith(503), false, "Velmora at " + server + " returned HTTP 503", 503},
        {"unreachable", replyWith(0), false, "Velmora at " + server + " returned HTTP 0", 0},
        {"unreachable with a cause", refusedReply(), false,
         "Velmora at " + server + " returned HTTP 0 (connection refused by 127.0.0.1:8443)", 0},
        {"local timeout", localTimeout(), false,
         "Velmora at " + server + " did not answer within 30 seconds", 0},
    };
}

TEST_F(StatusCommandTest, JudgesEveryKindOfReplyInEachOutputMode) {
    for (const ReplyCase& reply : replyCases()) {
        SCOPED_TRACE(reply.name);
        const int expectedStatus = reply.available ? 0 : 1;

        const StatusRun table = runStatus(reply.response);
        EXPECT_EQ(table.status, expectedStatus);
        EXPECT_EQ(table.out, reply.available ? reply.line + "\n" : "");
        EXPECT_EQ(table.err, reply.available ? "" : reply.line + "\n");

        // Quiet mode drops the line on both streams and leaves only the exit status to tell the
        // result.
        const StatusRun quiet = runStatus(reply.response, {"--quiet"});
        EXPECT_EQ(quiet.status, expectedStatus);
        EXPECT_EQ(quiet.out, "");
        EXPECT_EQ(quiet.err, "");

        // JSON output is printed despite --quiet, and on stdout even when the server is
        // unavailable.
        const StatusRun json = runStatus(reply.response, {"--output", "json", "--quiet"});
        EXPECT_EQ(json.status, expectedStatus);
        EXPECT_EQ(json.out, std::string("{\"available\":") + (reply.available ? "true" : "false") +
                                ",\"server\":\"" + kServer + "\",\"statusCode\":" +
                                std::to_string(reply.jsonStatusCode) + "}\n");
        EXPECT_EQ(json.err, "");
    }
}

TEST_F(StatusCommandTest, SendsOnePlainGetOfTheRootWithoutCredentialsOrWorkspace) {
    const StatusRun run = runStatus(replyWith(200));
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(script->requests.size(), 1U);
    // The request is compared as a whole, so an additional header, such as one carrying a token,
    // would fail the test.
    const port::HttpTransportRequest expected{
        .method = port::HttpMethod::GET,
        .path = "/",
        .headers = {{"Accept", "text/html, application/json"}},
        .body = {}};
    EXPECT_EQ(script->requests[0], expected);
    ASSERT_EQ(configs.size(), 1U);
    EXPECT_EQ(configs[0].serverUrl(), kServer);
    EXPECT_FALSE(configs[0].accessToken());
    EXPECT_FALSE(configs[0].workspaceId());
    // No gateway was asked for: the command manages with the transport alone.
    EXPECT_TRUE(harness.gatewayConfigs.empty());
}

TEST_F(StatusCommandTest, ServerOptionChecksAnotherServerWithoutTouchingProfiles) {
    // Without an active profile and a stored token, the checks below for an absent token would
    // prove nothing.
    harness.addProfile("default", "https://profile.velmora.test", "ws-1");
    harness.profiles.active = "default";
    harness.credentials.tokens["default"] = "tok-secret-1";

    const StatusRun run = runStatus(replyWith(503), {"--server", "https://other.velmora.test/"});
    EXPECT_EQ(run.status, 1);
    // The slash at the end of the given address is gone, both here and in the configuration.
    EXPECT_EQ(run.err, "Velmora at https://other.velmora.test returned HTTP 503\n");
    ASSERT_EQ(configs.size(), 1U);
    EXPECT_EQ(configs[0].serverUrl(), "https://other.velmora.test");
    EXPECT_FALSE(configs[0].accessToken()) << "the stored token went to another server";
    ASSERT_EQ(harness.profiles.stored.size(), 1U);
    EXPECT_EQ(harness.profiles.stored[0].serverUrl, "https://profile.velmora.test");
    EXPECT_EQ(run.out.find("tok-secret-1"), std::string::npos);
    EXPECT_EQ(run.err.find("tok-secret-1"), std::string::npos);
}

TEST_F(StatusCommandTest, LocalTimeoutNamesTheConfiguredTimeout) {
    // The value 1 also covers the singular "second". The stub answers at once, so the test does
    // not wait.
    const StatusRun run = runStatus(localTimeout(), {"--timeout", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("Velmora at ") + kServer + " did not answer within 1 second\n");
    ASSERT_EQ(configs.size(), 1U);
    EXPECT_EQ(configs[0].requestTimeout(), 1);
}

TEST_F(StatusCommandTest, MissingTransportIsAnError) {
    ApplicationDependencies dependencies = harness.dependencies();
    // Hands back a null transport. No stub is queued, because no request can be sent and an unused
    // stub would itself fail the test.
    dependencies.transportFactory = [](const config::ClientConfig&, std::ostream&) {
        return std::unique_ptr<port::HttpTransport>();
    };
    CliApplication application(std::move(dependencies));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> arguments{"status"};
    try {
        application.run(cli::parseCommandLine(arguments), in, out, err);
        ADD_FAILURE() << "status ran without a transport";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "HTTP transport factory returned no transport");
    }
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace velmora::velm::application
