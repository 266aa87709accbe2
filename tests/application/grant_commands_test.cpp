/*
 * Drives the grant subcommands through the application harness and checks both the gateway calls
 * they make and the text they print. The organization slug acme is first looked up through the
 * gateway, and the remaining calls then use org-1. Commands that change grants make several calls,
 * so those tests fix the order of the calls that matter. Table output is built from the parsed
 * records, while JSON output of a listing is the response body passed through unchanged. Failure
 * cases set expectations just for the calls made before the command stops, which pins down how far
 * it gets.
 */
#include <gtest/gtest.h>

#include "application/authorization_test_support.hpp"
#include "application/support/mock_access_gateway.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using ::testing::_;
using testing::ApplicationHarness;
using ::testing::InSequence;
using Gateway = testing::MockGateways<testing::MockWorkspaceGateway, testing::MockAccessGateway>;
using ::testing::Return;
using testing::sampleGrant;
using testing::signIn;

// One signed-in harness with one gateway. A fixture serves a single command run, so tests with
// several runs build a fresh fixture for each.
struct GrantFixture {
    ApplicationHarness harness;
    Gateway* gateway = nullptr;

    GrantFixture() {
        signIn(harness, std::nullopt);
        gateway = &harness.addGateway<Gateway>();
        // WillOnce demands exactly one organization lookup. This also holds for the failing runs,
        // so even a malformed --scope or a missing field is reported by a run that has looked up
        // the organization. A second run on the same fixture would break this expectation.
        EXPECT_CALL(*gateway, listOrganizations()).WillOnce(Return(testing::sampleOrganizations()));
    }
    // Expects the unfiltered listing that update and revoke use to find a grant by ID. Empty scope
    // arguments mean no scope filter.
    void expectAllGrants() {
        auto other = sampleGrant();
        // The other grant differs just in its ID and comes first in the list, so a command that
        // took the first entry instead of matching gr-1 would be caught.
        other.id = "gr-2";
        EXPECT_CALL(*gateway, listGrants("org-1", "", ""))
            .WillOnce(Return(
                records::ApiResult<std::vector<records::Grant>>{{other, sampleGrant()}, "[]"}));
    }
};

// Builds a response with one allowed decision per code, in the order given. Principal and resource
// are fixed at USER:u-9 and PROJECT:p-1 whatever the caller asked for.
records::ApiResult<records::EffectivePermissions> effective(std::vector<std::string> codes) {
    records::EffectivePermissions result{"USER", "u-9", "PROJECT", "p-1", {}};
    for (const auto& code : codes) {
        records::AuthorizationDecision decision;
        decision.allowed = true;
        decision.permission = code;
        decision.roleId = "role-1";
        decision.grantId = "gr-3";
        decision.grantedScopeType = "ORGANIZATION";
        decision.grantedScopeId = "org-1";
        result.permissions.push_back(decision);
    }
    // The raw body stays empty of permissions even when the record has some, so output that names
    // permissions must come from the record.
    return {result, "{\"permissions\":[]}"};
}

// Covers the listing without a scope, with one, and with a malformed one. A missing expiry prints
// as a dash, and each column is as wide as its longest cell plus two spaces.
TEST(GrantList, WithAndWithoutScope) {
    auto expiring = sampleGrant();
    expiring.expiresAt = "2027-01-01";
    const records::ApiResult<std::vector<records::Grant>> grants{{sampleGrant(), expiring}, "[1]"};
    GrantFixture all;
    EXPECT_CALL(*all.gateway, listGrants("org-1", "", "")).WillOnce(Return(grants));
    EXPECT_EQ(all.harness.run({"grant", "list", "--organization", "acme"}).out,
              "ID    PRINCIPAL  ROLE    SCOPE        REVISION  EXPIRES     \n"
              "gr-1  USER:u-9   role-2  PROJECT:p-1  4         -           \n"
              "gr-1  USER:u-9   role-2  PROJECT:p-1  4         2027-01-01  \n");
    // The lower-case type in project:p-1 reaches the gateway as PROJECT. The output is the
    // placeholder body [1] plus a newline, which could not have been produced from the two
    // records.
    GrantFixture scoped;
    EXPECT_CALL(*scoped.gateway, listGrants("org-1", "PROJECT", "p-1")).WillOnce(Return(grants));
    EXPECT_EQ(scoped.harness
                  .run({"grant", "list", "--organization", "acme", "--scope", "project:p-1",
                        "--output", "json"})
                  .out,
              "[1]\n");
    // Without a colon the value cannot be split into type and ID, so no listing is expected here.
    GrantFixture bad;
    EXPECT_EQ(
        bad.harness.run({"grant", "list", "--organization", "acme", "--scope", "project"}).failure,
        "--scope must use TYPE:ID");
}

// Uses lower-case types and a role name instead of an ID on purpose: the create test expects them
// to be sent as USER, PROJECT and role-2.
constexpr char kGrantDefinition[] =
    R"({"principalType":"user","principalId":"u-9","roleId":"Deployer","scopeType":"project",)"
    R"("scopeId":"p-1"})";

TEST(GrantCreate, ChecksCatalogueResolvesRoleAndCreates) {
    GrantFixture f;
    // The last two fields are the expiry and the expected revision. Both stay unset because the
    // definition gives neither, and a new grant has no revision to compare with.
    const records::GrantDraft expected{"USER", "u-9", "role-2", "PROJECT", "p-1", {}, {}};
    {
        // The types are checked against the catalogue and the role name is turned into an ID
        // before anything is created, so the three calls must come in this order.
        InSequence order;
        EXPECT_CALL(*f.gateway, getAuthorizationCatalog())
            .WillOnce(Return(testing::sampleCatalogResult()));
        EXPECT_CALL(*f.gateway, listRoles("org-1")).WillOnce(Return(testing::sampleRoles()));
        EXPECT_CALL(*f.gateway, createGrant("org-1", expected))
            .WillOnce(Return(records::ApiResult<records::Grant>{sampleGrant(), "{}"}));
    }
    const auto result = f.harness.run({"grant", "create", "--organization", "acme", "--file", "-"},
                                      kGrantDefinition);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out,
              "ID    PRINCIPAL  ROLE    SCOPE        REVISION  EXPIRES  REVOKED  \n"
              "gr-1  USER:u-9   role-2  PROJECT:p-1  4         -        -        \n");
}

// Each row breaks one part of the definition and records how far the command gets. A missing field
// is found before any catalogue request, a bad type after the catalogue arrives, and an unknown
// role after the roles are listed as well.
TEST(GrantCreate, DefinitionAndCatalogueFailures) {
    struct Case {
        std::string definition;
        bool catalogue;
        bool roles;
        std::string failure;
    };
    std::string group = kGrantDefinition;
    // Replaces the first match, which is the value of principalType. The same approach changes the
    // value of scopeType below, since project first occurs there.
    group.replace(group.find("user"), 4, "group");
    std::string team = kGrantDefinition;
    // A team is a valid principal but not a valid scope type, so this row fails on the resource
    // check. The message shows the type in upper case although the definition has it in lower
    // case.
    team.replace(team.find("project"), 7, "team");
    std::string unknownRole = kGrantDefinition;
    unknownRole.replace(unknownRole.find("Deployer"), 8, "Admin");
    const std::vector<Case> cases = {
        {R"({"principalType":"USER"})", false, false, "principalId is required"},
        {group, true, false, "principalType must be USER or TEAM"},
        {team, true, false, "unknown authorization resource type: TEAM"},
        {unknownRole, true, true, "authorization role not found: Admin"},
    };
    for (const Case& c : cases) {
        GrantFixture f;
        if (c.catalogue) {
            EXPECT_CALL(*f.gateway, getAuthorizationCatalog())
                .WillOnce(Return(testing::sampleCatalogResult()));
        }
        if (c.roles) {
            EXPECT_CALL(*f.gateway, listRoles(_)).WillOnce(Return(testing::sampleRoles()));
        }
        const auto result = f.harness.run(
            {"grant", "create", "--organization", "acme", "--file", "-"}, c.definition);
        EXPECT_EQ(result.failureKind, "invalid_argument") << c.definition;
        EXPECT_EQ(result.failure, c.failure) << c.definition;
    }
}

// Runs the update without and with an explicit revision. The grant is listed first in both runs,
// but its revision 4 is sent only if the definition has none; otherwise the 9 from the definition
// is used.
TEST(GrantUpdate, TakesCurrentRevisionWhenAbsent) {
    for (const bool explicitRevision : {false, true}) {
        GrantFixture f;
        records::GrantDraft expected{
            "USER", "u-9", "role-1", "PROJECT", "p-1", "2027-06", explicitRevision ? 9u : 4u};
        {
            InSequence order;
            f.expectAllGrants();
            EXPECT_CALL(*f.gateway, getAuthorizationCatalog())
                .WillOnce(Return(testing::sampleCatalogResult()));
            EXPECT_CALL(*f.gateway, listRoles("org-1")).WillOnce(Return(testing::sampleRoles()));
            EXPECT_CALL(*f.gateway, updateGrant("org-1", "gr-1", expected))
                .WillOnce(
                    Return(records::ApiResult<records::Grant>{sampleGrant(), "{\"id\":\"gr-1\"}"}));
        }
        // Left without its closing brace so that the next statement can either add the revision
        // field or just close the object.
        std::string definition = R"({"principalType":"USER","principalId":"u-9","roleId":"VIEWER",)"
                                 R"("scopeType":"PROJECT","scopeId":"p-1","expiresAt":"2027-06")";
        definition += explicitRevision ? R"(,"expectedRevision":9})" : "}";
        const auto result = f.harness.run(
            {"grant", "update", "gr-1", "--organization", "acme", "--file", "-", "--quiet"},
            definition);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.out, "gr-1\n");
    }
    // The definition is an empty object, which would fail field checks too. Getting the not-found
    // message shows that the grant is looked up before the definition is judged.
    GrantFixture missing;
    missing.expectAllGrants();
    EXPECT_EQ(missing.harness
                  .run({"grant", "update", "gr-7", "--organization", "acme", "--file", "-"}, "{}")
                  .failure,
              "authorization grant not found: gr-7");
}

// The grant is listed in every row, including the refused ones, because the prompt and the later
// permission query need its principal and scope. Only confirmed rows go on to revoke.
TEST(GrantRevoke, ConfirmationAndRemainingPermissions) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        std::vector<std::string> remaining;
        bool revokes;
        std::string out;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"yes, none remain",
         {"--yes"},
         "",
         {},
         true,
         "Revoked grant gr-1; 0 effective permission(s) remain at this scope\n",
         ""},
        {"answered y, two remain",
         {},
         "y\n",
         {"project.read", "org.read"},
         true,
         "Revoked grant gr-1; 2 effective permission(s) remain at this scope\n",
         ""},
        {"json",
         {"--yes", "--output", "json"},
         "",
         {"project.read", "org.read"},
         true,
         R"({"id":"gr-1","remainingEffectivePermissions":["project.read","org.read"],)"
         R"("revoked":true})"
         "\n",
         ""},
        {"declined", {}, "n\n", {}, false, "Grant revocation cancelled\n", ""},
        {"json without yes",
         {"--output", "json"},
         "",
         {},
         false,
         "",
         "--yes is required for destructive commands with --output json"},
    };
    for (const Case& c : cases) {
        GrantFixture f;
        f.expectAllGrants();
        if (c.revokes) {
            // Permissions must be queried after the revocation, otherwise the count would still
            // include what the revoked grant gave. The listing is expected outside this sequence,
            // so its place is not checked here.
            InSequence order;
            EXPECT_CALL(*f.gateway, revokeGrant("org-1", "gr-1"));
            EXPECT_CALL(*f.gateway,
                        getEffectivePermissions("org-1", "USER", "u-9", "PROJECT", "p-1"))
                .WillOnce(Return(effective(c.remaining)));
        }
        std::vector<std::string_view> arguments = {"grant", "revoke", "gr-1", "--organization",
                                                   "acme"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = f.harness.run(arguments, c.input);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        // Rows with input are the ones that reach the question, whether the answer is y or n. The
        // prompt goes to the error stream and so stays out of the command's normal output.
        if (!c.input.empty()) {
            EXPECT_EQ(result.err, "Revoke grant gr-1 for USER:u-9 at PROJECT:p-1? [y/N] ")
                << c.name;
        }
    }
}

// Asks for team:t-1 while the canned response describes USER:u-9, so the heading shows that the
// principal is printed from the response and not from the arguments. An empty implication leaves
// its cell blank instead of showing a dash.
TEST(GrantEffective, ParsesPrincipalAndResource) {
    GrantFixture f;
    EXPECT_CALL(*f.gateway, getEffectivePermissions("org-1", "TEAM", "t-1", "PROJECT", "p-1"))
        .WillOnce(Return(effective({"project.read"})));
    EXPECT_EQ(f.harness
                  .run({"grant", "effective", "--organization", "acme", "--principal", "team:t-1",
                        "--resource", "project:p-1"})
                  .out,
              "USER:u-9 on PROJECT:p-1\n"
              "PERMISSION    ROLE    GRANT  GRANTED SCOPE       IMPLICATION  \n"
              "project.read  role-1  gr-3   ORGANIZATION:org-1               \n");
    GrantFixture bad;
    EXPECT_EQ(bad.harness
                  .run({"grant", "effective", "--organization", "acme", "--principal", "team",
                        "--resource", "project:p-1"})
                  .failure,
              "--principal must use TYPE:ID");
}

// Without --query an empty string is sent. With it, the service does the filtering: the canned
// response still holds Ops for the query ad, and both IDs are printed.
TEST(GrantPrincipals, QueryIsOptional) {
    const records::ApiResult<std::vector<records::Principal>> principals{
        {{"USER", "u-1", "Ada", "ada@example.com"}, {"TEAM", "t-1", "Ops", "3 members"}}, "[]"};
    GrantFixture all;
    EXPECT_CALL(*all.gateway, searchPrincipals("org-1", "")).WillOnce(Return(principals));
    EXPECT_EQ(all.harness.run({"grant", "principals", "--organization", "acme"}).out,
              "TYPE  ID   NAME  DETAIL           \n"
              "USER  u-1  Ada   ada@example.com  \n"
              "TEAM  t-1  Ops   3 members        \n");
    GrantFixture queried;
    EXPECT_CALL(*queried.gateway, searchPrincipals("org-1", "ad")).WillOnce(Return(principals));
    EXPECT_EQ(
        queried.harness
            .run({"grant", "principals", "--organization", "acme", "--query", "ad", "--quiet"})
            .out,
        "u-1\nt-1\n");
}

}  // namespace
}  // namespace velmora::velm::application
