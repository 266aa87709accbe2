/*
 * Runs the `auth login` command in the application harness against a mocked auth gateway and
 * checks what it prints, sends and stores. A test prepares the reply to the login request and then
 * the replies to the polls, runs the command, and reads the harness afterwards for browser
 * addresses, sleeps, tokens and profiles. The expectations must be set before the run, because the
 * gateway calls happen inside it. Deadlines are exercised through short expiry times and a harness
 * clock that a test can move.
 */
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/browser_login_secrets.hpp"
#include "application/support/application_harness.hpp"
#include "application/support/mock_auth_gateway.hpp"

namespace velmora::velm::application {
namespace {

using ::testing::_;
using testing::ApplicationHarness;
using ::testing::Invoke;
using Gateway = testing::MockGateways<testing::MockAuthGateway>;
using ::testing::Return;
using testing::sampleSession;

records::ApiResult<records::BrowserLoginChallenge> challenge(int expires, int interval) {
    return {{"code-42", "server-state", expires, interval}, "{}"};
}

records::ApiResult<records::BrowserLoginPollResult> pending() {
    return {{true, std::nullopt}, "{}"};
}

records::ApiResult<records::BrowserLoginPollResult> approved() {
    return {{false, sampleSession("browser-token")}, "{}"};
}

/// Captures the proof-key values the client sent, to compare with what it showed.
struct SentSecrets {
    std::string state;
    std::string challenge;
    std::vector<records::BrowserLoginTokenRequest> polls;
};

// The lambda runs later, during the command, so it holds the two numbers by value, while `sent` is
// a reference and has to outlive the run. The stored state lets a test rebuild the address
// afterwards.
void expectRequest(Gateway& gateway, SentSecrets& sent, int expires, int interval) {
    EXPECT_CALL(gateway, requestBrowserLogin(_, _))
        .WillOnce(Invoke(
            [&sent, expires, interval](const std::string& state, const std::string& codeChallenge) {
                sent.state = state;
                sent.challenge = codeChallenge;
                return challenge(expires, interval);
            }));
}

TEST(BrowserLogin, ShowsTheAddressOpensTheBrowserAndPollsAtTheServiceInterval) {
    ApplicationHarness harness;
    SentSecrets sent;
    auto& gateway = harness.addGateway<Gateway>();
    expectRequest(gateway, sent, 600, 2);
    EXPECT_CALL(gateway, pollBrowserLogin(_))
        .WillOnce(Invoke([&](const records::BrowserLoginTokenRequest& r) {
            sent.polls.push_back(r);
            return pending();
        }))
        .WillOnce(Invoke([&](const records::BrowserLoginTokenRequest& r) {
            sent.polls.push_back(r);
            return pending();
        }))
        .WillOnce(Invoke([&](const records::BrowserLoginTokenRequest& r) {
            sent.polls.push_back(r);
            return approved();
        }));

    const auto result = harness.run({"auth", "login"});
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(result.status, 0);
    const std::string address =
        "https://velmora.test/#/cli-auth?authorizationCode=code-42&state=" + sent.state;
    EXPECT_EQ(result.err, "If the browser does not open, visit:\n" + address +
                              "\nWaiting for authentication...\n[browser]\n");
    EXPECT_EQ(harness.browser->addresses, std::vector<std::string>{address});
    // The first poll is made without a wait and the approval ends the loop, so three polls have
    // two waits between them. The service's interval of 2 seconds appears as 2000 milliseconds.
    EXPECT_EQ(harness.sleeps, (std::vector<std::int64_t>{2000, 2000}));

    // The challenge belongs to the verifier sent with the polls; the verifier is never shown.
    ASSERT_EQ(sent.polls.size(), 3U);
    // One verifier serves the whole login: a new one in a later poll would no longer match the
    // challenge sent at the start.
    for (const auto& poll : sent.polls) {
        EXPECT_EQ(poll.authorizationCode, "code-42");
        EXPECT_EQ(poll.state, sent.state);
        EXPECT_EQ(poll.codeVerifier, sent.polls[0].codeVerifier);
    }
    EXPECT_EQ(deriveCodeChallenge(sent.polls[0].codeVerifier), sent.challenge);
    EXPECT_EQ(result.err.find(sent.polls[0].codeVerifier), std::string::npos);
    EXPECT_EQ(result.out.find(sent.polls[0].codeVerifier), std::string::npos);
    // `regex_match` has to cover the whole string, so the state is exactly 43 characters, none of
    // which needs escaping in the address.
    EXPECT_TRUE(std::regex_match(sent.state, std::regex("[A-Za-z0-9_-]{43}")));

    EXPECT_EQ(result.out,
              "ID   NAME          EMAIL            HANDLE  \n"
              "u-1  Ada Lovelace  ada@example.com  ada.l   \n");
    EXPECT_EQ(harness.credentials.tokens.at("default"), "browser-token");
    EXPECT_EQ(harness.profiles.active, "default");
    // Login opens its gateway without a token; `at(0)` also fails the test if no gateway was
    // opened.
    EXPECT_EQ(harness.gatewayConfigs.at(0).accessToken(), std::nullopt);
}

TEST(BrowserLogin, TimesOutWhenStillPendingAtTheDeadline) {
    ApplicationHarness harness;
    SentSecrets sent;
    auto& gateway = harness.addGateway<Gateway>();
    expectRequest(gateway, sent, 1, 2);
    // The interval of 2 seconds is longer than the expiry of 1. The wait is still the full 2000
    // ms, and one more poll follows it before the command gives up.
    EXPECT_CALL(gateway, pollBrowserLogin(_)).Times(2).WillRepeatedly(Return(pending()));
    const auto result = harness.run({"auth", "login"});
    EXPECT_EQ(result.failureKind, "runtime");
    EXPECT_EQ(result.failure, "Velm browser login timed out");
    EXPECT_EQ(harness.sleeps, std::vector<std::int64_t>{2000});
    EXPECT_TRUE(harness.credentials.tokens.empty());
    EXPECT_TRUE(harness.profiles.stored.empty());
}

TEST(BrowserLogin, LateApprovalStillSucceeds) {
    ApplicationHarness harness;
    SentSecrets sent;
    auto& gateway = harness.addGateway<Gateway>();
    expectRequest(gateway, sent, 1, 5);
    EXPECT_CALL(gateway, pollBrowserLogin(_))
        .WillOnce(Invoke([&](const records::BrowserLoginTokenRequest&) {
            // Moves the clock 30 seconds on while the poll is under way, far past the 1 second
            // expiry. The approval in that reply still wins, so the command must look at the reply
            // before the deadline.
            harness.clock += std::chrono::seconds(30);
            return approved();
        }));
    const auto result = harness.run({"auth", "login", "--output", "json"});
    EXPECT_EQ(result.status, 0);
    // JSON output shows the user from the session, not the raw text of the reply, which is `{}`
    // here.
    EXPECT_EQ(result.out,
              R"({"email":"ada@example.com","handle":"ada.l","id":"u-1","name":"Ada Lovelace"})"
              "\n");
    EXPECT_TRUE(harness.sleeps.empty());
}

TEST(BrowserLogin, OpenerFailureEndsTheCommandAfterTheAddressWasShown) {
    ApplicationHarness harness;
    harness.browser->failure = "cannot open the browser; set VELM_BROWSER to a browser command";
    SentSecrets sent;
    expectRequest(harness.addGateway<Gateway>(), sent, 60, 1);
    const auto result = harness.run({"auth", "login"});
    EXPECT_EQ(result.failureKind, "runtime");
    EXPECT_EQ(result.failure, *harness.browser->failure);
    EXPECT_NE(result.err.find("If the browser does not open, visit:\nhttps://velmora.test/#/"),
              std::string::npos);
    EXPECT_TRUE(harness.credentials.tokens.empty());
}

TEST(BrowserLogin, ServiceErrorWhilePollingIsNotRetried) {
    ApplicationHarness harness;
    SentSecrets sent;
    auto& gateway = harness.addGateway<Gateway>();
    expectRequest(gateway, sent, 60, 1);
    // The error is the last prepared reply, so a retry would be one call too many. The single
    // sleep lies between the two polls.
    EXPECT_CALL(gateway, pollBrowserLogin(_))
        .WillOnce(Return(pending()))
        .WillOnce(::testing::Throw(ApiError("authorization code expired", 410, "{}")));
    const auto result = harness.run({"auth", "login"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.failure, "authorization code expired");
    EXPECT_EQ(harness.sleeps.size(), 1U);
}

TEST(BrowserLogin, PageOfAServerWithoutApiLabelIsOnItsOwnHost) {
    ApplicationHarness harness;
    harness.addProfile("default", "https://login.example:8443");
    SentSecrets sent;
    auto& gateway = harness.addGateway<Gateway>();
    expectRequest(gateway, sent, 60, 1);
    EXPECT_CALL(gateway, pollBrowserLogin(_)).WillOnce(Return(approved()));
    const auto result = harness.run({"auth", "login"});
    ASSERT_EQ(harness.browser->addresses.size(), 1U);
    // The host has no leading `api` label, so scheme, host and port go into the address unchanged.
    // The comparison stops before the state value, which the command generates.
    EXPECT_TRUE(harness.browser->addresses[0].starts_with(
        "https://login.example:8443/#/cli-auth?authorizationCode=code-42&state="));
}

}  // namespace
}  // namespace velmora::velm::application
