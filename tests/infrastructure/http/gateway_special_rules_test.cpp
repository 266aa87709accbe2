// The operations that check their arguments or replies, and the read-modify-write operations.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "application/port/api_error.hpp"
#include "gateway_fixture.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

using port::HttpMethod;

// Runs gateway operations against a scripted transport that hands out prepared replies and records
// each request. Tables hold one row per call with its expected outcome, and a loop plays the rows
// on the fixture's one gateway, clearing the recorded requests before each row. The first table
// covers calls that must end in an error, some before anything is sent. The second covers edits of
// a group, where a GET must be followed by a PUT of the whole list. The remaining tests pin
// sign-in decoding and the cases where an edit must stop after its read.
struct RefusalCase {
    const char* name;
    std::function<void(HttpVelmoraGateway&)> call;
    std::string reply;  // empty: the call must fail before sending
    std::string message;
};

// Gives the draft a fixed name, so the configuration text is the only thing that differs between
// the rows using it.
records::DeploymentTargetDraft draftWithConfiguration(std::string configuration) {
    records::DeploymentTargetDraft draft;
    draft.name = "web";
    draft.configuration = std::move(configuration);
    return draft;
}

// A token counts as missing whether it is absent, null or an empty string, and each form has a
// row. A poll interval of 0 is refused although leaving the interval out is allowed, so a default
// must not be applied to a value that was sent. In the rows with an empty reply the argument
// itself is at fault.
const RefusalCase kRefusals[] = {
    {"login without token", [](auto& g) { g.auth().login("a@b.c", "pw"); }, R"({"id":"u1"})",
     "Velmora login response did not contain an access token"},
    {"login with null token", [](auto& g) { g.auth().login("a@b.c", "pw"); },
     R"({"id":"u1","velmora-token":null})",
     "Velmora login response did not contain an access token"},
    {"signup with empty token",
     [](auto& g) {
         g.auth().signup({"A", "a@b.c", "a", "pw"});
     },
     R"({"velmora-token":""})", "Velmora signup response did not contain an access token"},
    {"poll finished without token",
     [](auto& g) {
         // The status "complete" is not pending, so this reply has to carry a token; a pending one
         // is accepted without it.
         g.auth().pollBrowserLogin({"c", "v", "s"});
     },
     R"({"status":"complete","id":"u1"})",
     "Velmora browser login response did not contain an access token"},
    {"challenge without expiry", [](auto& g) { g.auth().requestBrowserLogin("s", "c"); },
     R"({"authorizationCode":"c","state":"s"})", "Velmora browser login response was incomplete"},
    {"challenge without code", [](auto& g) { g.auth().requestBrowserLogin("s", "c"); },
     R"({"state":"s","expiresInSeconds":60})", "Velmora browser login response was incomplete"},
    {"challenge without state", [](auto& g) { g.auth().requestBrowserLogin("s", "c"); },
     R"({"authorizationCode":"c","expiresInSeconds":60})",
     "Velmora browser login response was incomplete"},
    {"challenge with zero interval", [](auto& g) { g.auth().requestBrowserLogin("s", "c"); },
     R"({"authorizationCode":"c","state":"s","expiresInSeconds":60,"pollIntervalSeconds":0})",
     "Velmora browser login response was incomplete"},
    {"challenge with negative expiry", [](auto& g) { g.auth().requestBrowserLogin("s", "c"); },
     R"({"authorizationCode":"c","state":"s","expiresInSeconds":-5})",
     "Velmora browser login response was incomplete"},
    {"registry update without settings", [](auto& g) { g.registries().updateRegistry("", {}); }, "",
     "A Registry update must change at least one setting"},
    {"registry cleanup keeping none", [](auto& g) { g.registries().cleanupRegistry("", 0, true); },
     "", "A Registry cleanup must keep at least one image"},
    {"registry cleanup keeping negative",
     [](auto& g) { g.registries().cleanupRegistry("p1", -3, false); }, "",
     "A Registry cleanup must keep at least one image"},
    {"target configuration array",
     [](auto& g) { g.deployment().createDeploymentTarget(draftWithConfiguration("[1,2]")); }, "",
     "deployment target configuration must be a JSON object"},
    {"target configuration not JSON",
     [](auto& g) {
         // Text that does not parse gets the same message as the valid JSON array in the row
         // above, and the update path must make the same check as the create path.
         g.deployment().updateDeploymentTarget("t1", 2, draftWithConfiguration("{oops"));
     },
     "", "deployment target configuration must be a JSON object"},
    {"target configuration empty",
     [](auto& g) { g.deployment().createDeploymentTarget(draftWithConfiguration("")); }, "",
     "deployment target configuration must be a JSON object"},
};

TEST_F(GatewayTest, ChecksRefuseBadArgumentsAndIncompleteReplies) {
    for (const RefusalCase& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        // The request log is shared by all rows, and the count at the end of the loop must cover
        // this row alone.
        script->requests.clear();
        // A reply is prepared only for rows that reach the transport, since a call refused
        // beforehand would never use it up.
        if (!refusal.reply.empty()) {
            script->reply(200, refusal.reply);
        }
        try {
            refusal.call(gateway);
            // This records a failure without throwing, so the handler below does not catch it and
            // the remaining rows still run.
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& error) {
            // The rows may raise different exception types; only the message is compared.
            EXPECT_EQ(error.what(), refusal.message);
        }
        // Zero requests proves that the argument check comes before sending. One request shows
        // that the fault was found in the reply and that the call was not repeated.
        EXPECT_EQ(script->requests.size(), refusal.reply.empty() ? 0u : 1u);
    }
}

// The user's fields sit beside the token at the top level of the body, not in a nested object. The
// numeric id 7 must come out as the string "7".
TEST_F(GatewayTest, SignInTakesUserFromTopLevelAndTokenFromBody) {
    script->reply(200,
                  R"({"id":7,"name":"Ann","email":"a@b.c","handle":"ann","velmora-token":"t0k"})");
    const auto session = gateway.auth().login("a@b.c", "pw").value;
    // The inner parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(session.user, (records::User{"7", "Ann", "a@b.c", "ann"}));
    EXPECT_EQ(session.accessToken, "t0k");
}

// Only an absent interval becomes 1; the refusal table holds the row where an explicit 0 is an
// error.
TEST_F(GatewayTest, BrowserLoginChallengeDefaultsPollIntervalToOneSecond) {
    script->reply(200, R"({"authorizationCode":"c","state":"s","expiresInSeconds":300})");
    const auto challenge = gateway.auth().requestBrowserLogin("s", "x").value;
    EXPECT_EQ(challenge.expiresInSeconds, 300);
    EXPECT_EQ(challenge.pollIntervalSeconds, 1);
}

TEST_F(GatewayTest, PendingBrowserLoginNeedsNoToken) {
    script->reply(200, R"({"status":"pending"})");
    const auto poll = gateway.auth().pollBrowserLogin({"c", "v", "s"});
    EXPECT_TRUE(poll.value.pending);
    EXPECT_FALSE(poll.value.session.has_value());
    // The raw body is handed back unchanged even when the poll yields no session.
    EXPECT_EQ(poll.rawJson, R"({"status":"pending"})");

    // Here the finished status is "done", while the refusal table uses "complete": both words must
    // be treated as no longer pending.
    script->reply(200, R"({"status":"done","id":"u1","velmora-token":"tok"})");
    const auto done = gateway.auth().pollBrowserLogin({"c", "v", "s"}).value;
    EXPECT_FALSE(done.pending);
    // This must be an assertion that ends the test, because the next lines dereference the
    // optional.
    ASSERT_TRUE(done.session.has_value());
    EXPECT_EQ(done.session->accessToken, "tok");
    EXPECT_EQ(done.session->user.id, "u1");
}

// The read-modify-write operations: the read, then the full list written back.
struct ReadModifyWriteCase {
    const char* name;
    // Returns the raw JSON of the operation's result, which the test compares with the reply to
    // the write.
    std::function<std::string(HttpVelmoraGateway&)> call;
    // Body of the reply to the read, that is, the group before the edit.
    std::string group;
    std::string readPath;
    std::string writePath;
    std::string writeBody;
};

// The name A occurs twice, so an edit that stops at the first match is caught. The id 2 is a
// number here and must be written back as the string "2". The constant stands before the table
// because the table copies it during initialization, which runs in order of definition within a
// source file.
const std::string kVariables =
    R"({"id":"vg1","variables":[{"id":"v1","name":"A","value":"1"},{"id":2,"name":"B","value":"2"},{"id":"v3","name":"A","value":"3"}]})";
// Secrets are read with a configured flag and no value, so an edit has no old values to send back.
const std::string kSecrets =
    R"({"id":"sg1","secrets":[{"id":"s1","name":"A","configured":true},{"id":"s2","name":"B","configured":true},{"id":"s3","name":"A","configured":false}]})";

// Setting A to "new" changes v1 and v3 and leaves B alone; setting the unknown name C appends an
// entry with a null id. For secrets the untouched entries go out with a null value, and the
// configured flag is not written. A group without a variables field counts as an empty list, and
// removing the last entry still writes an empty array. The id "vg 1" checks that the path is
// percent-encoded.
const ReadModifyWriteCase kReadModifyWrites[] = {
    {"setVariable existing twice",
     [](auto& g) { return g.groups().setVariable("vg1", "A", "new").rawJson; }, kVariables,
     "/api/variable-groups/vg1", "/api/variable-groups/vg1/variables",
     R"({"variables":[{"id":"v1","name":"A","value":"new"},{"id":"2","name":"B","value":"2"},{"id":"v3","name":"A","value":"new"}]})"},
    {"setVariable new", [](auto& g) { return g.groups().setVariable("vg1", "C", "ä").rawJson; },
     kVariables, "/api/variable-groups/vg1", "/api/variable-groups/vg1/variables",
     R"({"variables":[{"id":"v1","name":"A","value":"1"},{"id":"2","name":"B","value":"2"},{"id":"v3","name":"A","value":"3"},{"id":null,"name":"C","value":"ä"}]})"},
    {"setVariable into empty group",
     [](auto& g) { return g.groups().setVariable("vg1", "A", "").rawJson; }, R"({"id":"vg1"})",
     "/api/variable-groups/vg1", "/api/variable-groups/vg1/variables",
     R"({"variables":[{"id":null,"name":"A","value":""}]})"},
    {"unsetVariable removes every match",
     [](auto& g) { return g.groups().unsetVariable("vg1", "A").rawJson; }, kVariables,
     "/api/variable-groups/vg1", "/api/variable-groups/vg1/variables",
     R"({"variables":[{"id":"2","name":"B","value":"2"}]})"},
    {"unsetVariable last one",
     [](auto& g) { return g.groups().unsetVariable("vg 1", "B").rawJson; },
     R"({"variables":[{"id":"v","name":"B","value":"2"}]})", "/api/variable-groups/vg%201",
     "/api/variable-groups/vg%201/variables", R"({"variables":[]})"},
    {"setSecret existing keeps the others' values",
     [](auto& g) { return g.groups().setSecret("sg1", "A", "s3cr3t").rawJson; }, kSecrets,
     "/api/secret-groups/sg1", "/api/secret-groups/sg1/secrets",
     R"({"secrets":[{"id":"s1","name":"A","value":"s3cr3t"},{"id":"s2","name":"B","value":null},{"id":"s3","name":"A","value":"s3cr3t"}]})"},
    {"setSecret new", [](auto& g) { return g.groups().setSecret("sg1", "C", "x").rawJson; },
     kSecrets, "/api/secret-groups/sg1", "/api/secret-groups/sg1/secrets",
     R"({"secrets":[{"id":"s1","name":"A","value":null},{"id":"s2","name":"B","value":null},{"id":"s3","name":"A","value":null},{"id":null,"name":"C","value":"x"}]})"},
    {"unsetSecret", [](auto& g) { return g.groups().unsetSecret("sg1", "B").rawJson; }, kSecrets,
     "/api/secret-groups/sg1", "/api/secret-groups/sg1/secrets",
     R"({"secrets":[{"id":"s1","name":"A","value":null},{"id":"s3","name":"A","value":null}]})"},
};

TEST_F(GatewayTest, ReadModifyWriteSendsTheFullEditedList) {
    // Differs from every group body, so a result equal to it can only have come from the write's
    // reply, not from the read's.
    const std::string written = R"({"id":"g","name":"written"})";
    for (const ReadModifyWriteCase& operation : kReadModifyWrites) {
        SCOPED_TRACE(operation.name);
        script->requests.clear();
        // The replies are queued in the order the operation asks for them: first the group, then
        // the answer to the write.
        script->reply(200, operation.group);
        script->reply(200, written);

        EXPECT_EQ(operation.call(gateway), written);

        // Stops the test if a request is missing, since both entries are indexed below.
        ASSERT_EQ(script->requests.size(), 2u);
        EXPECT_EQ(script->requests[0],
                  (port::HttpTransportRequest{HttpMethod::GET, operation.readPath,
                                              jsonHeaders(false), ""}));
        // The body is compared as exact text, so the order of fields and entries is part of what
        // is checked.
        EXPECT_EQ(script->requests[1],
                  (port::HttpTransportRequest{HttpMethod::PUT, operation.writePath,
                                              jsonHeaders(true), operation.writeBody}));
    }
}

// Removing a name the group lacks is an error, not a silent success, and it must not write the
// unchanged list back. The secret "a" is not found although the group holds "A", so names are
// matched with regard to case.
TEST_F(GatewayTest, UnsetOfAnAbsentNameOnlyReads) {
    const struct {
        std::function<void(HttpVelmoraGateway&)> call;
        std::string group;
        std::string message;
    } cases[] = {
        {[](auto& g) { g.groups().unsetVariable("vg1", "Z"); }, kVariables,
         "variable not found in group: Z"},
        {[](auto& g) { g.groups().unsetSecret("sg1", "a"); }, kSecrets,
         "secret not found in group: a"},
    };
    for (const auto& unset : cases) {
        SCOPED_TRACE(unset.message);
        script->requests.clear();
        script->reply(200, unset.group);
        try {
            unset.call(gateway);
            ADD_FAILURE() << "no error raised";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), unset.message);
        }
        EXPECT_EQ(script->requests.size(), 1u);
    }
}

// Without the group's current entries there is no full list to write, so the failed read's error
// must reach the caller and no PUT may follow.
TEST_F(GatewayTest, FailedReadStopsReadModifyWrite) {
    script->reply(404, R"({"message":"group not found"})");
    EXPECT_THROW(gateway.groups().setSecret("sg1", "A", "v"), application::ApiError);
    EXPECT_EQ(script->requests.size(), 1u);
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
