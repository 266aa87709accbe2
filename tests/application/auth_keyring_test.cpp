/*
 * Runs whole commands through ApplicationHarness and checks where a sign-in token is kept and
 * read: the keyring, the credentials file or the environment. A test seeds the harness's stores,
 * queues a mock gateway for each service call it expects, calls run, then compares the stores, the
 * recorded keyring calls and the output. Gateways and their expectations have to be in place
 * before run. A profile's tokenStore and the store that holds its token must agree, so the tests
 * look at both sides. Table tests build a new harness for each case, so that nothing carries over.
 */
#include <map>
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

constexpr char kServer[] = "https://api.velmora.test";
// Follows the keyring's own failure text when a token can't be saved or loaded. Commands that have
// to remove an entry end with removalAdvice instead.
constexpr char kKeyringAdvice[] = "; sign in without --keyring, or set VELMORA_ACCESS_TOKEN";

// The default token is the one the first test looks for in the keyring. A test that signs in twice
// passes a different token each time, so the stored value shows which sign-in wrote it.
records::ApiResult<records::AuthSession> signedIn(std::string token = "tok-secret-1") {
    return {sampleSession(std::move(token)), "{}"};
}

records::ApiResult<records::User> currentUser() {
    return {sampleUser(), R"({"id":"u-1"})"};
}

// Seeds both halves of a keyring sign-in: the profile marked Keyring and the entry under the same
// name. The entry goes straight into the map, so it adds nothing to keyring.calls, which later
// assertions compare in full.
void addKeyringProfile(ApplicationHarness& harness, const std::string& name,
                       const std::string& token) {
    harness.profiles.stored.push_back({name, kServer, std::nullopt, records::TokenStore::Keyring});
    harness.keyring.entries[name] = {kServer, token};
}

TEST(AuthKeyring, SignInWithKeyringKeepsTheTokenOutOfTheFile) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string input;
        bool signup;
    };
    // The login input ends in a newline and the signup input doesn't. Login expects exactly "pw",
    // so the newline has to be cut off before the password is sent; signup accepts any argument
    // and doesn't check this.
    const std::vector<Case> cases = {
        {"login",
         {"auth", "login", "--email", "a@b.c", "--password-stdin", "--keyring"},
         "pw\n",
         false},
        {"signup",
         {"auth", "signup", "--name", "Ada", "--email", "a@b.c", "--handle", "ada.l",
          "--password-stdin", "--keyring"},
         "pw",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        // A token left in the file by an earlier sign-in must not stay beside the new one.
        harness.credentials.tokens["default"] = "tok-old";
        // A second profile's token, there to show that cleaning the file touches only the profile
        // that signs in.
        harness.credentials.tokens["other"] = "tok-other";
        auto& gateway = harness.addGateway<Gateway>();
        if (c.signup) {
            EXPECT_CALL(gateway, signup(_)).WillOnce(Return(signedIn()));
        } else {
            EXPECT_CALL(gateway, login("a@b.c", "pw")).WillOnce(Return(signedIn()));
        }

        const auto result = harness.run(c.arguments, c.input);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.status, 0);
        // The sign-in request must carry no token, although "tok-old" is still in the file when
        // the command starts.
        EXPECT_EQ(harness.gatewayConfigs.at(0).accessToken(), std::nullopt);
        // Signing in never fetches the token it is about to replace.
        EXPECT_EQ(harness.keyring.calls, std::vector<std::string>{"save default"});
        // The entry keeps the server beside the token, so both are compared.
        EXPECT_EQ(harness.keyring.entries.at("default"),
                  (std::pair<std::string, std::string>{kServer, "tok-secret-1"}));
        EXPECT_EQ(harness.credentials.tokens,
                  (std::map<std::string, std::string>{{"other", "tok-other"}}));
        // ASSERT stops the test here when the count is wrong; the next check indexes the first
        // element, which would be undefined behaviour on an empty vector.
        ASSERT_EQ(harness.profiles.stored.size(), 1U);
        EXPECT_EQ(harness.profiles.stored[0], (records::Profile{"default", kServer, std::nullopt,
                                                                records::TokenStore::Keyring}));
        EXPECT_EQ(harness.profiles.active, "default");
    }
}

// Both sign-ins share one harness: what the first leaves in the stores is the starting point of
// the second.
TEST(AuthKeyring, SigningInAgainMovesTheTokenBetweenTheStores) {
    ApplicationHarness harness;
    // The workspace is set so that the checks below can show that signing in again keeps it while
    // the token store changes.
    harness.addProfile("default", kServer, "ws-1");
    harness.credentials.tokens["default"] = "tok-file";
    // Gateways are used in the order they are added: the first run gets "tok-keyring", the second
    // "tok-back".
    EXPECT_CALL(harness.addGateway<Gateway>(), login(_, _))
        .WillOnce(Return(signedIn("tok-keyring")));
    EXPECT_CALL(harness.addGateway<Gateway>(), login(_, _)).WillOnce(Return(signedIn("tok-back")));

    const auto toKeyring = harness.run(
        {"auth", "login", "--email", "a@b.c", "--password-stdin", "--keyring", "--quiet"}, "pw\n");
    EXPECT_EQ(toKeyring.status, 0);
    EXPECT_FALSE(harness.credentials.tokens.contains("default"));
    EXPECT_EQ(harness.keyring.entries.at("default").second, "tok-keyring");
    EXPECT_EQ(harness.profiles.stored[0].workspaceId, "ws-1");

    // Without --keyring the token goes to the file even though the profile is marked Keyring by
    // now; the earlier choice doesn't stick.
    const auto toFile =
        harness.run({"auth", "login", "--email", "a@b.c", "--password-stdin", "--quiet"}, "pw\n");
    EXPECT_EQ(toFile.failure, "");
    EXPECT_EQ(toFile.status, 0);
    EXPECT_TRUE(harness.keyring.entries.empty());
    EXPECT_EQ(harness.credentials.tokens.at("default"), "tok-back");
    EXPECT_EQ(harness.profiles.stored[0], (records::Profile{"default", kServer, std::string("ws-1"),
                                                            records::TokenStore::File}));
    // The calls of both runs together. There is no load among them: neither sign-in reads the
    // token it replaces.
    EXPECT_EQ(harness.keyring.calls, (std::vector<std::string>{"save default", "remove default"}));
}

TEST(AuthKeyring, AnUnusableKeyringFailsWithItsReasonAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        bool keyringProfile;
        bool signsIn;
        std::string message;
    };
    // For commands that must delete a keyring entry. Advice to sign in without --keyring would be
    // no help here, since "login back to the file" does just that and still needs the removal.
    const std::string removalAdvice =
        "; nothing was changed: try again once the keyring can be used, or set "
        "VELMORA_ACCESS_TOKEN meanwhile";
    const std::vector<Case> cases = {
        {"login to the keyring, new profile",
         {"auth", "login", "--email", "a@b.c", "--password-stdin", "--keyring"},
         false,
         true,
         kKeyringAdvice},
        {"login back to the file",
         {"auth", "login", "--email", "a@b.c", "--password-stdin"},
         true,
         true,
         removalAdvice},
        {"a command that sends the token", {"auth", "whoami"}, true, false, kKeyringAdvice},
        {"status", {"auth", "status"}, true, false, kKeyringAdvice},
        {"logout", {"auth", "logout"}, true, false, removalAdvice},
        {"profile delete", {"profile", "delete", "default", "--yes"}, true, false, removalAdvice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        // The first case seeds no profile, so it also shows that a failed save doesn't leave a new
        // profile behind.
        if (c.keyringProfile) {
            addKeyringProfile(harness, "default", "tok-kept");
        }
        harness.credentials.tokens["other"] = "tok-other";
        // The two logins do reach the service, as WillOnce demands the call, and fail afterwards
        // at the keyring. The other cases get no gateway and must fail without one.
        if (c.signsIn) {
            EXPECT_CALL(harness.addGateway<Gateway>(), login(_, _)).WillOnce(Return(signedIn()));
        }
        // Set after seeding and before run, so every keyring use by the command fails. The copies
        // below are the state that has to survive.
        harness.keyring.failure = "the system keyring did not answer within 3 seconds";
        const auto profilesBefore = harness.profiles.stored;
        const auto entriesBefore = harness.keyring.entries;

        const auto result = harness.run(c.arguments, "pw\n");
        EXPECT_EQ(result.failureKind, "runtime");
        // The message is the keyring's reason with the advice joined on, for example "the system
        // keyring did not answer within 3 seconds; sign in without --keyring, or set
        // VELMORA_ACCESS_TOKEN".
        EXPECT_EQ(result.failure, *harness.keyring.failure + c.message);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(harness.profiles.stored, profilesBefore);
        EXPECT_EQ(harness.keyring.entries, entriesBefore);
        EXPECT_EQ(harness.credentials.tokens,
                  (std::map<std::string, std::string>{{"other", "tok-other"}}));
        // The map alone can't show an attempt to remove a token that isn't there, so the count of
        // removals is checked too.
        EXPECT_EQ(harness.credentials.removals, 0);
    }
}

TEST(AuthKeyring, OnlyAProfileWhoseTokenLivesThereAsksTheKeyring) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::map<std::string, std::string> environment;
        // Empty when the command sends no token; then no gateway is queued and no access token is
        // compared.
        std::optional<std::string> sentToken;
        std::vector<std::string> keyringCalls;
    };
    // All cases start from the same two profiles, "default" in the keyring and "work" in the file,
    // so only the arguments and the environment decide which source is used. An empty keyringCalls
    // means the keyring must not be touched at all, not even to look.
    const std::vector<Case> cases = {
        {"the keyring profile", {"auth", "whoami"}, {}, "tok-keyring", {"load default"}},
        {"the environment first",
         {"auth", "whoami"},
         {{"VELMORA_ACCESS_TOKEN", "tok-env"}},
         "tok-env",
         {}},
        {"another profile", {"auth", "whoami", "--profile", "work"}, {}, "tok-file", {}},
        {"a command that sends no token", {"status"}, {}, std::nullopt, {}},
        {"profile commands", {"profile", "list"}, {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        addKeyringProfile(harness, "default", "tok-keyring");
        harness.profiles.active = "default";
        harness.addProfile("work", kServer);
        harness.credentials.tokens["work"] = "tok-file";
        // Lives for one pass of the loop. The case after "the environment first" expects
        // "tok-file", so the variable must be gone by then.
        velm::testing::ScopedEnvironment environment;
        for (const auto& [name, value] : c.environment) {
            environment.set(name, value);
        }
        if (c.sentToken) {
            EXPECT_CALL(harness.addGateway<Gateway>(), getCurrentUser())
                .WillOnce(Return(currentUser()));
        } else if (c.arguments[0] == "status") {
            // The top-level status command is answered by the scripted transport instead of a mock
            // gateway.
            harness.transportScript->stubs.push_back(
                {port::HttpMethod::GET, "/", testing::replyWith(200)});
        }

        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(harness.keyring.calls, c.keyringCalls);
        if (c.sentToken) {
            EXPECT_EQ(harness.gatewayConfigs.at(0).accessToken(), c.sentToken);
        }
    }
}

TEST(AuthKeyring, LogoutAndProfileDeletionClearTheKeyringEntry) {
    ApplicationHarness harness;
    addKeyringProfile(harness, "default", "tok-1");
    addKeyringProfile(harness, "ci", "tok-2");

    // No gateway is queued in this test: both commands work on the local stores alone.
    const auto logout = harness.run({"auth", "logout"});
    EXPECT_EQ(logout.status, 0);
    EXPECT_EQ(logout.out, "Logged out from profile default\n");
    EXPECT_FALSE(harness.keyring.entries.contains("default"));
    // The profile itself stays after logout but goes back to File. Left at Keyring, it would send
    // later commands to an entry that no longer exists.
    EXPECT_EQ(harness.profiles.stored[0].tokenStore, records::TokenStore::File);

    const auto deleted = harness.run({"profile", "delete", "ci", "--yes"});
    EXPECT_EQ(deleted.status, 0);
    EXPECT_TRUE(harness.keyring.entries.empty());
    // One removal for each command and no load: an entry is deleted without its token being read
    // first.
    EXPECT_EQ(harness.keyring.calls, (std::vector<std::string>{"remove default", "remove ci"}));
}

TEST(AuthStatus, SaysWhereTheTokenComesFromAndWhetherTheServiceTakesIt) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::map<std::string, std::string> environment;
        // Absent: no request; 0: accepted; else the status the service refuses with.
        std::optional<int> reply;
        // The exit status: 0 when the token is accepted, 3 when there is none or the service
        // refuses it. In both cases the failure text stays empty, since the command did its work.
        int status;
        std::string out;
    };
    // Columns are as wide as their longest cell plus two spaces, the last one included. TOKEN
    // takes 7 + 2 characters for "keyring" but 5 + 2 for "file", where the heading is the longer
    // text. With --quiet only the token source is printed. In JSON, accepted is null when nothing
    // was asked, which keeps "unknown" apart from "refused".
    const std::vector<Case> cases = {
        {"keyring",
         {"auth", "status"},
         {},
         0,
         0,
         "PROFILE  SERVER                    TOKEN    ACCEPTED  \n"
         "default  https://api.velmora.test  keyring  yes       \n"},
        {"file",
         {"auth", "status", "--profile", "work"},
         {},
         0,
         0,
         "PROFILE  SERVER                    TOKEN  ACCEPTED  \n"
         "work     https://api.velmora.test  file   yes       \n"},
        {"environment over the keyring",
         {"auth", "status", "--output", "json"},
         {{"VELMORA_ACCESS_TOKEN", "tok-env"}},
         0,
         0,
         R"({"accepted":true,"profile":"default","server":"https://api.velmora.test",)"
         R"("tokenSource":"environment"})"
         "\n"},
        {"none, no request",
         {"auth", "status", "--profile", "fresh", "--output", "json"},
         {},
         std::nullopt,
         3,
         R"({"accepted":null,"profile":"fresh","server":"https://api.velmora.test",)"
         R"("tokenSource":"none"})"
         "\n"},
        {"refused", {"auth", "status", "--profile", "work", "--quiet"}, {}, 401, 3, "file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        addKeyringProfile(harness, "default", "tok-keyring");
        // Both stored profiles carry a workspace, so the check at the end of the loop proves that
        // it is left out of the request.
        harness.profiles.stored[0].workspaceId = "ws-stale";
        harness.profiles.active = "default";
        harness.addProfile("work", kServer, "ws-1");
        harness.credentials.tokens["work"] = "tok-file";
        velm::testing::ScopedEnvironment environment;
        for (const auto& [name, value] : c.environment) {
            environment.set(name, value);
        }
        // An empty optional doesn't equal 0, so the case without a request passes by this branch
        // and the next one, and no gateway is queued. The plain test of c.reply asks whether a
        // value is present, not whether it is non-zero.
        if (c.reply == 0) {
            EXPECT_CALL(harness.addGateway<Gateway>(), getCurrentUser())
                .WillOnce(Return(currentUser()));
        } else if (c.reply) {
            EXPECT_CALL(harness.addGateway<Gateway>(), getCurrentUser())
                .WillOnce(::testing::Throw(ApiError("invalid token", *c.reply, "{}")));
        }

        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        // A reply of 0 counts as present, so accepted tokens expect one gateway and only the
        // "none" case expects zero.
        EXPECT_EQ(harness.gatewayConfigs.size(), c.reply ? 1U : 0U);
        if (c.reply) {
            // The current user is asked outside any workspace.
            EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), std::nullopt);
        }
    }
}

// A 401 is an answer about the token, a 503 is not. The latter must come out as an API failure
// with its status and print nothing, so that an outage isn't read as a refused token.
TEST(AuthStatus, OtherServiceFailuresAreReportedAsSuch) {
    ApplicationHarness harness;
    testing::signIn(harness);
    EXPECT_CALL(harness.addGateway<Gateway>(), getCurrentUser())
        .WillOnce(::testing::Throw(ApiError("service unavailable", 503, "{}")));
    const auto result = harness.run({"auth", "status"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 503);
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace velmora::velm::application
