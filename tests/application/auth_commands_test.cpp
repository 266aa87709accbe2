/*
 * Runs the auth commands through a harness that stands in for the gateway, the profile and token
 * stores, standard input and the password prompt. A test sets up that state, runs an argument
 * list, then checks both the output and what was left in the stores. Login and signup must store
 * the token and activate the profile after the service accepts, so the failure tests check that
 * nothing changed. The recorded gateway configurations show which token, server and workspace a
 * command passed on.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_auth_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockAuthGateway>;

using ::testing::_;
using testing::ApplicationHarness;
using ::testing::Return;
using testing::sampleSession;
using testing::sampleUser;

// The sample user as a table; login, signup and whoami must print it identically.
constexpr char kUserTable[] =
    "ID   NAME          EMAIL            HANDLE  \n"
    "u-1  Ada Lovelace  ada@example.com  ada.l   \n";
// The same user built from the record, with its keys in alphabetical order.
constexpr char kUserJson[] =
    R"({"email":"ada@example.com","handle":"ada.l","id":"u-1","name":"Ada Lovelace"})"
    "\n";

// The body deliberately holds no user data, so a command that printed it instead of the decoded
// user would fail the output checks.
records::ApiResult<records::AuthSession> signedIn(std::string token = "tok-secret-1") {
    return {sampleSession(std::move(token)), R"({"ignored":true})"};
}

TEST(AuthLogin, PasswordFromStdinSignsInAndRecordsTheProfile) {
    ApplicationHarness harness;
    // A leftover token that login must neither send nor keep: the gateway configuration below has
    // none, and the new token replaces this one.
    harness.credentials.tokens["default"] = "expired-token";
    auto& gateway = harness.addGateway<Gateway>();
    // Just the first line of input is the password, and only its "\n" is removed: "pa
    // ss\r\nignored\n" gives "pa ss\r", with the inner space and the carriage return kept.
    EXPECT_CALL(gateway, login("ada@example.com", "pa ss\r")).WillOnce(Return(signedIn()));

    const auto result = harness.run(
        {"auth", "login", "--email", "ada@example.com", "--password-stdin"}, "pa ss\r\nignored\n");
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kUserTable);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(harness.gatewayConfigs.size(), 1U);
    EXPECT_EQ(harness.gatewayConfigs[0].accessToken(), std::nullopt);
    EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), std::nullopt);
    ASSERT_EQ(harness.profiles.stored.size(), 1U);
    // No profile existed before, so login creates "default" with the default server. The token
    // store is left out of the initializer and falls back to File.
    EXPECT_EQ(harness.profiles.stored[0],
              (records::Profile{"default", "https://api.velmora.test", std::nullopt}));
    EXPECT_EQ(harness.profiles.active, "default");
    EXPECT_EQ(harness.credentials.tokens.at("default"), "tok-secret-1");
}

// "first" is active and "ci" is named by option, so this shows that login uses the named profile
// and then makes it the active one.
TEST(AuthLogin, ExistingProfileKeepsItsServerAndWorkspace) {
    ApplicationHarness harness;
    harness.addProfile("first", "https://api.first.test");
    harness.addProfile("ci", "https://api.ci.test", "ws-7");
    harness.profiles.active = "first";
    EXPECT_CALL(harness.addGateway<Gateway>(), login(_, "typed")).WillOnce(Return(signedIn("t-2")));
    harness.passwords = {"typed"};

    const auto result =
        harness.run({"auth", "login", "--profile", "ci", "--email", "a@b.c", "--output", "json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kUserJson);
    EXPECT_EQ(harness.passwordPrompts, std::vector<std::string>{"Password: "});
    EXPECT_EQ(harness.gatewayConfigs[0].serverUrl(), "https://api.ci.test");
    // The profile has workspace ws-7, yet login does not pass it on. The stored profile checked
    // next still has it.
    EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), std::nullopt);
    // Index 1 is where "ci" was added, so the profile was updated in place and not appended again.
    EXPECT_EQ(harness.profiles.stored[1],
              (records::Profile{"ci", "https://api.ci.test", std::string("ws-7")}));
    EXPECT_EQ(harness.profiles.active, "ci");
    EXPECT_EQ(harness.credentials.tokens.at("ci"), "t-2");
}

TEST(AuthLogin, ServerOptionNamesTheNewProfilesServer) {
    ApplicationHarness harness;
    EXPECT_CALL(harness.addGateway<Gateway>(), login(_, _)).WillOnce(Return(signedIn()));
    const auto result =
        harness.run({"auth", "login", "--profile", "staging", "--server", "https://api.stage.test/",
                     "--email", "a@b.c", "--password-stdin", "--quiet"},
                    "pw\n");
    EXPECT_EQ(result.out, "u-1\n");
    // The trailing slash of the option is dropped before the address is stored.
    EXPECT_EQ(harness.profiles.stored.at(0).serverUrl, "https://api.stage.test");
    EXPECT_EQ(harness.profiles.active, "staging");
}

TEST(AuthLogin, InputProblemsFailBeforeAnyServiceCall) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string input;
        bool browser;
        std::string kind;
        std::string message;
    };
    // End of input and an empty line are told apart: the first is a runtime error because nothing
    // could be read, the second an empty password and so an invalid argument. "--email=" fails as
    // an option without a value, before the password matters. Only the last case turns the browser
    // off, which leaves a bare login with no way to proceed.
    const std::vector<Case> cases = {
        {"stdin without email",
         {"auth", "login", "--password-stdin"},
         "pw\n",
         true,
         "invalid_argument",
         "--email is required with --password-stdin"},
        {"empty stdin",
         {"auth", "login", "--email", "a@b.c", "--password-stdin"},
         "",
         true,
         "runtime",
         "cannot read command input"},
        {"empty line",
         {"auth", "login", "--email", "a@b.c", "--password-stdin"},
         "\n",
         true,
         "invalid_argument",
         "email and password are required"},
        {"empty email",
         {"auth", "login", "--email=", "--password-stdin"},
         "pw\n",
         true,
         "invalid_argument",
         "--email requires a value"},
        {"no browser",
         {"auth", "login"},
         "",
         false,
         "invalid_argument",
         "browser authentication is unavailable; use --email with --password-stdin"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        harness.withBrowser = c.browser;
        const auto result = harness.run(c.arguments, c.input);
        EXPECT_EQ(result.failureKind, c.kind) << c.name;
        EXPECT_EQ(result.failure, c.message) << c.name;
        // The three checks together show that no gateway was configured, no profile written and no
        // token stored.
        EXPECT_TRUE(harness.gatewayConfigs.empty()) << c.name;
        EXPECT_TRUE(harness.profiles.stored.empty()) << c.name;
        EXPECT_TRUE(harness.credentials.tokens.empty()) << c.name;
    }
}

TEST(AuthLogin, PasswordReaderFailureIsReported) {
    ApplicationHarness harness;
    // No password is queued in the harness, so the prompt has nothing to return and the command
    // fails instead of sending an empty password.
    const auto result = harness.run({"auth", "login", "--email", "a@b.c"});
    EXPECT_EQ(result.failureKind, "runtime");
    EXPECT_EQ(result.failure, "cannot read password");
}

TEST(AuthLogin, RejectedLoginStoresNothing) {
    ApplicationHarness harness;
    harness.addProfile("default", "https://api.velmora.test");
    // An earlier token has to survive a rejected login, which holds only if the stores are written
    // after the service accepts.
    harness.credentials.tokens["default"] = "old";
    EXPECT_CALL(harness.addGateway<Gateway>(), login(_, _))
        .WillOnce(::testing::Throw(ApiError("invalid credentials", 401, "{}")));
    const auto result =
        harness.run({"auth", "login", "--email", "a@b.c", "--password-stdin"}, "wrong\n");
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 401);
    EXPECT_EQ(harness.credentials.tokens.at("default"), "old");
    // The profile exists but was never active, and a failed login must not activate it.
    EXPECT_EQ(harness.profiles.active, std::nullopt);
}

TEST(AuthSignup, ReadsMissingFieldsAndTheRestOfStdin) {
    ApplicationHarness harness;
    // The first three input lines fill name, email and handle in that order. Everything after them
    // is the password, less one final line ending: "p\nw\r\n" gives "p\nw". Login differs, as it
    // stops at the first line.
    records::SignupRequest expected{"Ada Lovelace", "ada@example.com", "ada.l", "p\nw"};
    EXPECT_CALL(harness.addGateway<Gateway>(), signup(expected)).WillOnce(Return(signedIn()));
    const auto result = harness.run({"auth", "signup", "--password-stdin"},
                                    "Ada Lovelace\nada@example.com\nada.l\np\nw\r\n");
    EXPECT_EQ(result.failure, "");
    // The prompts go to the error stream, so standard output holds just the table and can be
    // piped.
    EXPECT_EQ(result.err, "Name: Email: Handle: ");
    EXPECT_EQ(result.out, kUserTable);
    EXPECT_EQ(harness.credentials.tokens.at("default"), "tok-secret-1");
}

TEST(AuthSignup, ConfirmsATypedPassword) {
    ApplicationHarness harness;
    EXPECT_CALL(harness.addGateway<Gateway>(), signup(_)).WillOnce(Return(signedIn()));
    // Two equal entries are needed: the first answers the password prompt, the second the
    // confirmation.
    harness.passwords = {"s3cret", "s3cret"};
    const auto result =
        harness.run({"auth", "signup", "--name", "Ada", "--email", "a@b.co", "--handle", "adal"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(harness.passwordPrompts,
              (std::vector<std::string>{"Password: ", "Confirm password: "}));
    // With all three fields given as options there is nothing to prompt for on the error stream;
    // the password prompts are recorded separately.
    EXPECT_EQ(result.err, "");
}

TEST(AuthSignup, ValidationFailuresInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::vector<std::string> passwords;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"mismatch before empty fields",
         {"auth", "signup", "--name", "Ada", "--email", "bad", "--handle", "x"},
         {"one", "two"},
         "password confirmation does not match"},
        {"empty password",
         {"auth", "signup", "--name", "Ada", "--email", "bad", "--handle", "x"},
         {"", ""},
         "name, email, handle and password are required"},
        {"bad email before bad handle",
         {"auth", "signup", "--name", "Ada", "--email", "a@b", "--handle", "x"},
         {"p", "p"},
         "email is not valid"},
        {"bad handle",
         {"auth", "signup", "--name", "Ada", "--email", "a@b.c", "--handle", "abc"},
         {"p", "p"},
         "handle must have 4 to 40 letters, numbers, dots, underscores or hyphens"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        harness.passwords.assign(c.passwords.begin(), c.passwords.end());
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.failureKind, "invalid_argument") << c.name;
        EXPECT_EQ(result.failure, c.message) << c.name;
        EXPECT_TRUE(harness.gatewayConfigs.empty()) << c.name;
    }
}

TEST(AuthLogout, RemovesOnlyTheToken) {
    for (const bool json : {false, true}) {
        ApplicationHarness harness;
        harness.addProfile("ci", "https://api.ci.test");
        harness.credentials.tokens["ci"] = "t";
        // A second profile's token, there to show that logout removes one entry and does not clear
        // the store.
        harness.credentials.tokens["other"] = "u";
        std::vector<std::string_view> arguments = {"auth", "logout", "--profile", "ci"};
        if (json) arguments.insert(arguments.end(), {"--output", "json"});
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, json ? "{\"authenticated\":false,\"profile\":\"ci\"}\n"
                                   : "Logged out from profile ci\n");
        EXPECT_FALSE(harness.credentials.tokens.contains("ci"));
        EXPECT_TRUE(harness.credentials.tokens.contains("other"));
        // The profile itself stays, so a later login can reuse its server.
        EXPECT_EQ(harness.profiles.stored.size(), 1U);
    }
    // Logging out without being signed in succeeds silently, and the removal is still attempted
    // once.
    ApplicationHarness quiet;
    const auto result = quiet.run({"auth", "logout", "--quiet"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(quiet.credentials.removals, 1);
}

TEST(AuthWhoami, PrintsTheServiceBodyInJsonMode) {
    ApplicationHarness harness;
    harness.addProfile("default", "https://api.velmora.test", "ws-1");
    harness.credentials.tokens["default"] = "tok";
    // The extra key and the space inside the array would both be lost if the output were rebuilt
    // from the decoded user, so equality proves that the body is printed as received.
    const std::string body = "{\"id\":\"u-1\",\"extra\":[1, 2]}";
    EXPECT_CALL(harness.addGateway<Gateway>(), getCurrentUser())
        .WillRepeatedly(Return(records::ApiResult<records::User>{sampleUser(), body}));
    // A second gateway with the same expectation, because two runs follow.
    EXPECT_CALL(harness.addGateway<Gateway>(), getCurrentUser())
        .WillRepeatedly(Return(records::ApiResult<records::User>{sampleUser(), body}));

    const auto json = harness.run({"auth", "whoami", "--output", "json"});
    EXPECT_EQ(json.out, body + "\n");
    // Unlike login, whoami passes on both the stored token and the profile's workspace.
    EXPECT_EQ(harness.gatewayConfigs[0].accessToken(), "tok");
    EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), "ws-1");
    const auto table = harness.run({"auth", "whoami"});
    EXPECT_EQ(table.out, kUserTable);
}

TEST(AuthWhoami, NeedsAToken) {
    ApplicationHarness harness;
    const auto result = harness.run({"auth", "whoami"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure, "not authenticated; run 'velm auth login'");
    // The missing token is noticed before a gateway is configured.
    EXPECT_TRUE(harness.gatewayConfigs.empty());
}

}  // namespace
}  // namespace velmora::velm::application
