/*
 * Runs the variable-group and secret-group subcommands against a mocked gateway and checks the
 * calls, the printed text and the reported failures. Apart from creation, a command on a single
 * group first lists the groups to turn a name or ID into an ID, and then makes its own call with
 * that ID. Input checks on assignments, secret values and confirmations come after this lookup, so
 * their failure cases still expect one listing. The commands that change a group's entries print
 * the group the service returns. Each run that reaches the service has its own gateway added to
 * the harness beforehand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_group_gateway.hpp"

namespace velmora::velm::application {
namespace {

using ::testing::_;
using testing::ApplicationHarness;
using Gateway = testing::MockGateways<testing::MockGroupGateway>;
using ::testing::Return;

// These bodies deliberately hold no entries, unlike the records they are paired with. JSON output
// that matches them must therefore be the response body itself and not a rendering of the record.
constexpr char kVariableGroupJson[] = R"({"id":"vg-1","name":"build","variables":[]})";
constexpr char kSecretGroupJson[] = R"({"id":"sg-1","name":"deploy","secrets":[]})";

records::VariableGroup buildGroup() {
    return {"vg-1", "build", "CI settings", "u-1", {{"v-1", "REGION", "eu-west"}}, "", ""};
}

// Holds one configured and one unconfigured secret, so both words of the CONFIGURED column appear.
// A secret entry carries just this flag, not a value. The empty description prints as a dash.
records::SecretGroup deployGroup() {
    return {"sg-1", "deploy", "", "u-1", {{"s-1", "TOKEN", true}, {"s-2", "KEY", false}}, "", ""};
}

// The second group has no description and no variables, for the dash in listings and for showing a
// group without entries. The raw body names just the first group, which tells JSON output apart
// from the table.
records::ApiResult<std::vector<records::VariableGroup>> variableGroups() {
    return {{buildGroup(), {"vg-2", "release", "", "u-1", {}, "", ""}}, R"([{"id":"vg-1"}])"};
}

// The names differ so that lookup by name finds one group. The ambiguity test makes its own copy
// and renames the second group.
records::ApiResult<std::vector<records::SecretGroup>> secretGroups() {
    return {{deployGroup(), {"sg-2", "staging", "Staging keys", "u-1", {}, "", ""}},
            R"([{"id":"sg-1"}])"};
}

// Pairs any group with the same fixed body. Callers that need another group, such as one without
// variables, pass it in; the body then does not match, which matters only in JSON mode.
records::ApiResult<records::VariableGroup> variableGroupResult(
    records::VariableGroup group = buildGroup()) {
    return {std::move(group), kVariableGroupJson};
}

records::ApiResult<records::SecretGroup> secretGroupResult() {
    return {deployGroup(), kSecretGroupJson};
}

/// A signed-in harness with an active workspace.
class GroupCommands : public ::testing::Test {
  protected:
    // The token is stored under the profile's name. Both must use the same name for the session to
    // be complete, and the workspace ID comes from the profile.
    GroupCommands() {
        harness.addProfile("default", "https://api.velmora.test", "ws-1");
        harness.credentials.tokens["default"] = "tok";
    }
    ApplicationHarness harness;
};

// A group is printed as two tables with a blank line between them. Column widths follow the
// longest cell, so changing a name or value in buildGroup means realigning this text.
constexpr char kVariableGroupTable[] =
    "ID    NAME   DESCRIPTION  \n"
    "vg-1  build  CI settings  \n"
    "\n"
    "VARIABLE ID  NAME    VALUE    \n"
    "v-1          REGION  eu-west  \n";

// Matches deployGroup; the true and false flags of its secrets become yes and no.
constexpr char kSecretGroupTable[] =
    "ID    NAME    DESCRIPTION  \n"
    "sg-1  deploy  -            \n"
    "\n"
    "SECRET ID  NAME   CONFIGURED  \n"
    "s-1        TOKEN  yes         \n"
    "s-2        KEY    no          \n";

// Table, quiet and JSON output are checked per group kind as needed. When --output json and
// --quiet are both given, the full body is printed and not the bare IDs.
TEST_F(GroupCommands, ListsInEveryOutputMode) {
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        std::string out;
    } cases[] = {
        {"variable table",
         {"variable-group", "list"},
         "ID    NAME     DESCRIPTION  \n"
         "vg-1  build    CI settings  \n"
         "vg-2  release  -            \n"},
        {"variable quiet", {"variable-group", "list", "--quiet"}, "vg-1\nvg-2\n"},
        {"variable json wins over quiet",
         {"variable-group", "list", "--output", "json", "--quiet"},
         "[{\"id\":\"vg-1\"}]\n"},
        {"secret table",
         {"secret-group", "list"},
         "ID    NAME     DESCRIPTION   \n"
         "sg-1  deploy   -             \n"
         "sg-2  staging  Staging keys  \n"},
        {"secret quiet", {"secret-group", "list", "--quiet"}, "sg-1\nsg-2\n"},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        // Each row calls just one of the two listings, so both are allowed any number of times,
        // including none.
        EXPECT_CALL(gateway, listVariableGroups()).WillRepeatedly(Return(variableGroups()));
        EXPECT_CALL(gateway, listSecretGroups()).WillRepeatedly(Return(secretGroups()));
        const auto result = harness.run(c.args);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
    }
    // Must be an assertion, because the next lines index the first element and would read past the
    // end of an empty list.
    ASSERT_FALSE(harness.gatewayConfigs.empty());
    EXPECT_EQ(harness.gatewayConfigs[0].accessToken(), "tok");
    EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), "ws-1");
}

// Looks up the variable group by name and the secret group by ID. The listing is expected once in
// both runs, so an ID is resolved through the list as well and not sent on unchecked.
TEST_F(GroupCommands, ShowResolvesTheGroupByNameAndPrintsItsEntries) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
    EXPECT_CALL(gateway, getVariableGroup("vg-1")).WillOnce(Return(variableGroupResult()));
    const auto variables = harness.run({"variable-group", "show", "build"});
    EXPECT_EQ(variables.failure, "");
    EXPECT_EQ(variables.out, kVariableGroupTable);

    auto& secrets = harness.addGateway<Gateway>();
    EXPECT_CALL(secrets, listSecretGroups()).WillOnce(Return(secretGroups()));
    EXPECT_CALL(secrets, getSecretGroup("sg-1")).WillOnce(Return(secretGroupResult()));
    const auto secret = harness.run({"secret-group", "show", "sg-1"});
    EXPECT_EQ(secret.failure, "");
    EXPECT_EQ(secret.out, kSecretGroupTable);
}

// With no variables the blank line and the second heading are left out too, not printed above an
// empty table.
TEST_F(GroupCommands, ShowOfAGroupWithoutEntriesPrintsOnlyTheGroup) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
    EXPECT_CALL(gateway, getVariableGroup("vg-2"))
        .WillOnce(Return(variableGroupResult({"vg-2", "release", "", "u-1", {}, "", ""})));
    const auto result = harness.run({"variable-group", "show", "release"});
    EXPECT_EQ(result.out,
              "ID    NAME     DESCRIPTION  \n"
              "vg-2  release  -            \n");
}

// Creating needs no lookup, so no listing is expected. Leaving out --description sends an empty
// string, and the quiet output is the ID from the response, since the command was given only a
// name.
TEST_F(GroupCommands, CreateSendsTheDescriptionOrAnEmptyOne) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, createVariableGroup("build", "CI settings"))
        .WillOnce(Return(variableGroupResult()));
    const auto json = harness.run(
        {"variable-group", "create", "build", "--description", "CI settings", "--output", "json"});
    EXPECT_EQ(json.failure, "");
    EXPECT_EQ(json.out, std::string(kVariableGroupJson) + "\n");

    EXPECT_CALL(harness.addGateway<Gateway>(), createSecretGroup("deploy", ""))
        .WillOnce(Return(secretGroupResult()));
    const auto quiet = harness.run({"secret-group", "create", "deploy", "--quiet"});
    EXPECT_EQ(quiet.failure, "");
    EXPECT_EQ(quiet.out, "sg-1\n");
}

// Everything after the first equals sign is the value, taken as it stands: KEY=a=b gives the value
// a=b, EMPTY= sets an empty value, and the spaces around x are kept.
TEST_F(GroupCommands, VariableAssignmentSplitsAtTheFirstEqualsSign) {
    struct Case {
        const char* assignment;
        const char* name;
        const char* value;
    } cases[] = {
        {"KEY=a=b", "KEY", "a=b"},
        {"EMPTY=", "EMPTY", ""},
        {"SPACED= x ", "SPACED", " x "},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
        EXPECT_CALL(gateway, setVariable("vg-1", c.name, c.value))
            .WillOnce(Return(variableGroupResult()));
        const auto result =
            harness.run({"variable-group", "set", "build", c.assignment, "--quiet"});
        EXPECT_EQ(result.failure, "") << c.assignment;
        EXPECT_EQ(result.out, "vg-1\n") << c.assignment;
    }
}

// The three inputs are an empty name, a missing equals sign and an empty argument. An empty name
// is refused even though an empty value is allowed. The listing is still expected once, so the
// group is resolved before the assignment is parsed.
TEST_F(GroupCommands, MalformedAssignmentsFailAfterResolutionWithoutSetting) {
    for (const char* assignment : {"=v", "FLAG", ""}) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
        const auto result = harness.run({"variable-group", "set", "build", assignment});
        EXPECT_EQ(result.failureKind, "invalid_argument") << assignment;
        EXPECT_EQ(result.failure, "variable assignment must use NAME=VALUE") << assignment;
        EXPECT_EQ(result.out, "") << assignment;
    }
}

// The canned response still contains REGION after it was unset, and the table shows it. The
// command thus prints the group as the service returned it and does not remove the entry from its
// own copy.
TEST_F(GroupCommands, UnsetSendsTheName) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
    EXPECT_CALL(gateway, unsetVariable("vg-1", "REGION")).WillOnce(Return(variableGroupResult()));
    EXPECT_EQ(harness.run({"variable-group", "unset", "vg-1", "REGION"}).out, kVariableGroupTable);

    auto& secrets = harness.addGateway<Gateway>();
    EXPECT_CALL(secrets, listSecretGroups()).WillOnce(Return(secretGroups()));
    EXPECT_CALL(secrets, unsetSecret("sg-1", "KEY")).WillOnce(Return(secretGroupResult()));
    EXPECT_EQ(harness.run({"secret-group", "unset", "deploy", "KEY", "--quiet"}).out, "sg-1\n");
}

// Input piped from a tool often ends in a line ending that is not part of the secret. One LF or
// CRLF is removed from the end and nothing else, so s3c followed by two LFs is sent as s3c with
// one LF, and line breaks inside the value survive.
TEST_F(GroupCommands, SecretFromStdinDropsOneLineEnding) {
    struct Case {
        const char* name;
        std::string input;
        std::string sent;
    } cases[] = {
        {"crlf", "s3c\r\n", "s3c"},
        {"lf only", "s3c\n", "s3c"},
        {"no ending", "s3c", "s3c"},
        {"only one ending removed", "s3c\n\n", "s3c\n"},
        {"inner lines kept", "line1\nline2\n", "line1\nline2"},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listSecretGroups()).WillOnce(Return(secretGroups()));
        EXPECT_CALL(gateway, setSecret("sg-1", "TOKEN", c.sent))
            .WillOnce(Return(secretGroupResult()));
        const auto result =
            harness.run({"secret-group", "set", "deploy", "TOKEN", "--stdin"}, c.input);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.out, kSecretGroupTable) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
    }
    // Checked once after the loop, since the harness is shared by all rows: with --stdin no row
    // may fall back to the password prompt.
    EXPECT_TRUE(harness.passwordPrompts.empty());
}

// Without --stdin the value comes from the password prompt and not from the command input. JSON
// mode does not suppress this prompt.
TEST_F(GroupCommands, TypedSecretIsReadWithoutEchoAndNeverPrinted) {
    harness.passwords = {"hunter2-value"};
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listSecretGroups()).WillOnce(Return(secretGroups()));
    EXPECT_CALL(gateway, setSecret("sg-1", "TOKEN", "hunter2-value"))
        .WillOnce(Return(secretGroupResult()));
    const auto result = harness.run({"secret-group", "set", "deploy", "TOKEN", "--output", "json"});
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(harness.passwordPrompts, std::vector<std::string>{"Secret value: "});
    EXPECT_EQ(result.out, std::string(kSecretGroupJson) + "\n");
    // Searching for a part of the value also catches output that shows it shortened or inside
    // other text.
    EXPECT_EQ(result.out.find("hunter2"), std::string::npos);
    EXPECT_EQ(result.err.find("hunter2"), std::string::npos);
}

// No setSecret expectation is set in any row, because each run ends after the group lookup. An
// empty value is an argument error, while having nothing to read at all is a runtime error.
TEST_F(GroupCommands, MissingSecretValueFailsBeforeChangingTheGroup) {
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        std::string input;
        // Answers queued for the password prompt. A list with one empty string is a user who just
        // pressed Enter; an empty list means that nothing can be read, which gives the different
        // failure in the last row.
        std::vector<std::string> typed;
        std::string kind;
        std::string failure;
    } cases[] = {
        {"empty stdin",
         {"secret-group", "set", "deploy", "TOKEN", "--stdin"},
         "",
         {},
         "invalid_argument",
         "secret value cannot be empty"},
        {"empty line on stdin",
         {"secret-group", "set", "deploy", "TOKEN", "--stdin"},
         "\r\n",
         {},
         "invalid_argument",
         "secret value cannot be empty"},
        {"empty typed value",
         {"secret-group", "set", "deploy", "TOKEN"},
         "",
         {""},
         "invalid_argument",
         "secret value cannot be empty"},
        {"no terminal and no input",
         {"secret-group", "set", "deploy", "TOKEN"},
         "",
         {},
         "runtime",
         "cannot read password"},
    };
    for (const Case& c : cases) {
        // Replaces the queue instead of adding to it, so an answer left over from an earlier row
        // cannot satisfy a later one.
        harness.passwords.assign(c.typed.begin(), c.typed.end());
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listSecretGroups()).WillOnce(Return(secretGroups()));
        const auto result = harness.run(c.args, c.input);
        EXPECT_EQ(result.failureKind, c.kind) << c.name;
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
    }
}

// The question names the group and goes to the error stream, and --yes skips it. Declining is a
// normal outcome with status 0 and no failure. Accepted answers are case-sensitive: yes deletes,
// but Yes counts as a refusal.
TEST_F(GroupCommands, DeletionAsksAndHonoursTheAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        std::string input;
        bool deletes;
        std::string out;
        std::string err;
    } cases[] = {
        {"variable declined",
         {"variable-group", "delete", "build"},
         "n\n",
         false,
         "Variable-group deletion cancelled\n",
         "Delete variable group 'build'? [y/N] "},
        {"variable confirmed",
         {"variable-group", "delete", "build"},
         "yes\n",
         true,
         "Deleted variable group build\n",
         "Delete variable group 'build'? [y/N] "},
        {"variable --yes in json",
         {"variable-group", "delete", "vg-1", "--yes", "--output", "json"},
         "",
         true,
         "{\"deleted\":true,\"id\":\"vg-1\"}\n",
         ""},
        {"secret declined with Yes",
         {"secret-group", "delete", "deploy"},
         "Yes\n",
         false,
         "Secret-group deletion cancelled\n",
         "Delete secret group 'deploy'? [y/N] "},
        {"secret --yes",
         {"secret-group", "delete", "deploy", "--yes"},
         "",
         true,
         "Deleted secret group deploy\n",
         ""},
        {"secret --yes in json",
         {"secret-group", "delete", "deploy", "--output", "json", "--yes"},
         "",
         true,
         "{\"deleted\":true,\"id\":\"sg-1\"}\n",
         ""},
    };
    for (const Case& c : cases) {
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listVariableGroups()).WillRepeatedly(Return(variableGroups()));
        EXPECT_CALL(gateway, listSecretGroups()).WillRepeatedly(Return(secretGroups()));
        // Both deletions are expected in each row with a count of one or zero. A declined row
        // therefore fails on any deletion, and a confirmed one fails if the other kind of group is
        // deleted.
        EXPECT_CALL(gateway, deleteVariableGroup("vg-1"))
            .Times(c.deletes && c.args[0] == "variable-group" ? 1 : 0);
        EXPECT_CALL(gateway, deleteSecretGroup("sg-1"))
            .Times(c.deletes && c.args[0] == "secret-group" ? 1 : 0);
        const auto result = harness.run(c.args, c.input);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

// A prompt would not suit output meant for a program, so JSON mode refuses to go on without --yes.
// The group has already been resolved by then.
TEST_F(GroupCommands, DeletionInJsonModeRequiresYes) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listSecretGroups()).WillOnce(Return(secretGroups()));
    const auto result = harness.run({"secret-group", "delete", "deploy", "--output", "json"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure, "--yes is required for destructive commands with --output json");
}

// No input is passed, so the question meets the end of input at once. This is an error and not a
// silent no, which lets a script notice that nothing was confirmed.
TEST_F(GroupCommands, DeletionAtEndOfInputFails) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
    const auto result = harness.run({"variable-group", "delete", "build"});
    EXPECT_EQ(result.failureKind, "runtime");
    EXPECT_EQ(result.failure, "cannot read command input");
}

// Names are matched with their case, so Build does not find build. When two groups share a name
// the command refuses to choose and asks for the ID.
TEST_F(GroupCommands, UnknownOrAmbiguousGroupsAreRefused) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
    const auto missing = harness.run({"variable-group", "show", "Build"});
    EXPECT_EQ(missing.failureKind, "invalid_argument");
    EXPECT_EQ(missing.failure, "variable group not found: Build");

    // Renames the second group of a copy, giving sg-1 and sg-2 the same name. No unsetSecret
    // expectation is set, as the run must stop at the lookup.
    auto twins = secretGroups();
    twins.value[1].name = "deploy";
    EXPECT_CALL(harness.addGateway<Gateway>(), listSecretGroups()).WillOnce(Return(twins));
    const auto ambiguous = harness.run({"secret-group", "unset", "deploy", "KEY"});
    EXPECT_EQ(ambiguous.failure, "secret group name is ambiguous; use its ID: deploy");
}

// Uses bare harnesses instead of the fixture, because the fixture supplies both the token and the
// workspace. The first harness lacks the token and the second the workspace. Both runs must stop
// before a gateway is configured, so the recorded configurations stay empty.
TEST(GroupSession, RequiresSignInAndAWorkspace) {
    ApplicationHarness signedOut;
    signedOut.addProfile("default", "https://api.velmora.test", "ws-1");
    const auto anonymous = signedOut.run({"variable-group", "list"});
    EXPECT_EQ(anonymous.failureKind, "invalid_argument");
    EXPECT_EQ(anonymous.failure, "not authenticated; run 'velm auth login'");
    EXPECT_TRUE(signedOut.gatewayConfigs.empty());

    ApplicationHarness noWorkspace;
    noWorkspace.credentials.tokens["default"] = "tok";
    const auto result = noWorkspace.run({"secret-group", "list"});
    EXPECT_EQ(result.failure,
              "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");
    EXPECT_TRUE(noWorkspace.gatewayConfigs.empty());
}

// An error thrown by the gateway must reach the caller with its message and HTTP status unchanged,
// and be reported as an api failure, distinct from the argument and runtime failures above.
TEST_F(GroupCommands, ServiceFailuresPropagate) {
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listVariableGroups()).WillOnce(Return(variableGroups()));
    EXPECT_CALL(gateway, unsetVariable("vg-1", "NOPE"))
        .WillOnce(::testing::Throw(ApiError("variable not found in group: NOPE", 404, "{}")));
    const auto result = harness.run({"variable-group", "unset", "build", "NOPE"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 404);
    EXPECT_EQ(result.failure, "variable not found in group: NOPE");
}

}  // namespace
}  // namespace velmora::velm::application
