/*
 * Runs the access commands against a mocked gateway and checks exit status, printed output and
 * failure text. A typical test signs a harness in, adds a gateway with one expected call and a
 * canned reply, runs an argument list and compares whole strings, column padding included. The
 * gateway has to be added before the run that uses it. Each canned reply pairs a decoded record
 * with a raw body, which lets the tests tell which of the two an output mode prints.
 */
#include <gtest/gtest.h>

#include "application/authorization_test_support.hpp"
#include "application/support/mock_access_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockAccessGateway>;

using testing::ApplicationHarness;
using ::testing::Return;
using testing::signIn;

// Builds the decoded half of a reply. The other fields stay fixed, so a test that needs another
// permission overwrites it on the returned copy.
records::AuthorizationDecision decision(bool allowed) {
    records::AuthorizationDecision d;
    d.allowed = allowed;
    d.permission = "project.read";
    d.resourceType = "PROJECT";
    d.resourceId = "x";
    d.reason = allowed ? "granted" : "no grant";
    // A denied decision leaves role, grant, scope and implication path empty, which is what the
    // tables show as "-" or as blank cells.
    if (allowed) {
        d.roleId = "role-1";
        d.grantId = "gr-1";
        d.grantedScopeType = "ORGANIZATION";
        d.grantedScopeId = "org-1";
        d.implicationPath = {"project.write", "project.read"};
    }
    return d;
}

// A denial is an answer and not an error: exit status 4 reports it in each output mode, while the
// failure text and the error stream stay empty.
TEST(AccessDecision, PrintsAndReturnsFourWhenDenied) {
    struct Case {
        const char* name;
        bool allowed;
        std::vector<std::string_view> extra;
        int status;
        std::string out;
    };
    // JSON wins over --quiet when both are given: the "allowed json quiet" case prints the object
    // and not the word "allowed".
    const std::vector<Case> cases = {
        {"denied table",
         false,
         {},
         4,
         "PERMISSION    RESOURCE   ALLOWED  ROLE  GRANT  GRANTED SCOPE  IMPLICATION  REASON    \n"
         "project.read  PROJECT:x  no       -     -      -              -            no grant  \n"},
        {"denied json", false, {"--output", "json"}, 4, "{\"allowed\":false}\n"},
        {"allowed json quiet", true, {"--output", "json", "--quiet"}, 0, "{\"allowed\":true}\n"},
        {"denied quiet", false, {"--quiet"}, 4, "denied\n"},
        {"allowed quiet", true, {"--quiet"}, 0, "allowed\n"},
    };
    for (const Case& c : cases) {
        // A fresh harness per case keeps gateways and recorded results from leaking into the next
        // one.
        ApplicationHarness harness;
        signIn(harness, std::nullopt);
        auto& gateway = harness.addGateway<Gateway>();
        // The argument below is "project:x", yet the gateway must receive "PROJECT" and "x": the
        // type is upper-cased and the id left as typed. The body holds just one key, so JSON
        // output that matches it was taken from the body and not rebuilt from the fuller record.
        EXPECT_CALL(gateway, getAuthorizationDecision("project.read", "PROJECT", "x"))
            .WillOnce(Return(records::ApiResult<records::AuthorizationDecision>{
                decision(c.allowed), c.allowed ? "{\"allowed\":true}" : "{\"allowed\":false}"}));
        std::vector<std::string_view> arguments = {"access",       "decision",   "--permission",
                                                   "project.read", "--resource", "project:x"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
    }
}

TEST(AccessDecision, AllowedTableShowsGrantAndImplication) {
    ApplicationHarness harness;
    signIn(harness, std::nullopt);
    auto& gateway = harness.addGateway<Gateway>();
    // Named without an argument list, the expectation accepts any arguments; the test above
    // already pins them.
    EXPECT_CALL(gateway, getAuthorizationDecision)
        .WillOnce(Return(records::ApiResult<records::AuthorizationDecision>{decision(true), "{}"}));
    const auto result = harness.run(
        {"access", "decision", "--permission", "project.read", "--resource", "project:x"});
    EXPECT_EQ(result.status, 0);
    // Scope type and id are joined by a colon, and the implication path by commas in its stored
    // order. Each cell, the last included, is padded to its column's widest text plus two spaces,
    // so "granted" ends in two spaces and "REASON" in three.
    EXPECT_EQ(result.out,
              "PERMISSION    RESOURCE   ALLOWED  ROLE    GRANT  GRANTED SCOPE       "
              "IMPLICATION                 REASON   \n"
              "project.read  PROJECT:x  yes      role-1  gr-1   ORGANIZATION:org-1  "
              "project.write,project.read  granted  \n");
}

TEST(AccessDecision, MalformedResourceFailsBeforeAnyCall) {
    // These miss TYPE:ID in three ways: an empty type, an empty id, and no colon at all. They
    // share one message.
    for (const char* resource : {":abc", "project:", "project"}) {
        ApplicationHarness harness;
        signIn(harness, std::nullopt);
        harness.addGateway<Gateway>();
        const auto result =
            harness.run({"access", "decision", "--permission", "p", "--resource", resource});
        EXPECT_EQ(result.failureKind, "invalid_argument") << resource;
        EXPECT_EQ(result.failure, "--resource must use TYPE:ID") << resource;
    }
}

TEST(AccessCommands, SignedOutFailsWithoutGateway) {
    ApplicationHarness harness;
    // A profile alone is not a sign-in; with no token stored for it, both commands must be
    // refused.
    harness.addProfile("default", "https://api.velmora.test", "ws-1");
    for (std::vector<std::string_view> arguments :
         {std::vector<std::string_view>{"access", "catalog"},
          std::vector<std::string_view>{"access", "capabilities", "--resource", "project:x"}}) {
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.failureKind, "invalid_argument");
        EXPECT_EQ(result.failure, "not authenticated; run 'velm auth login'");
    }
    // An empty list shows that the refusal came before any gateway was configured.
    EXPECT_TRUE(harness.gatewayConfigs.empty());
}

TEST(AccessCapabilities, DefaultsToTheActiveWorkspace) {
    // Signed in but with no workspace chosen, so the command has nothing to default to and must
    // ask for one.
    ApplicationHarness none;
    signIn(none, std::nullopt);
    const auto missing = none.run({"access", "capabilities"});
    EXPECT_EQ(missing.failureKind, "invalid_argument");
    EXPECT_EQ(missing.failure,
              "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");

    records::Capabilities capabilities;
    capabilities.resourceType = "WORKSPACE";
    capabilities.resourceId = "ws-1";
    capabilities.allowedPermissions = {"workspace.read", "project.read"};
    // Both rows come from decision(), so the allowed one keeps its role, grant and path, and the
    // denied one keeps them empty. Only the permission names are replaced.
    auto read = decision(true);
    read.permission = "workspace.read";
    auto write = decision(false);
    write.permission = "workspace.manage";
    capabilities.decisions = {read, write};

    ApplicationHarness harness;
    signIn(harness, "ws-1");
    EXPECT_CALL(harness.addGateway<Gateway>(), getCapabilities("WORKSPACE", "ws-1"))
        .WillOnce(Return(records::ApiResult<records::Capabilities>{capabilities, "{}"}));
    // Empty cells are blank in this table, where the single-decision table prints "-".
    EXPECT_EQ(harness.run({"access", "capabilities"}).out,
              "WORKSPACE:ws-1\n"
              "PERMISSION        ALLOWED  ROLE    GRANT  IMPLICATION                 REASON    \n"
              "workspace.read    yes      role-1  gr-1   project.write,project.read  granted   \n"
              "workspace.manage  no                                                  no grant  \n");

    // "Project:p:1" is split at its first colon, so the type is PROJECT and the id keeps the
    // second colon as "p:1".
    EXPECT_CALL(harness.addGateway<Gateway>(), getCapabilities("PROJECT", "p:1"))
        .WillOnce(Return(records::ApiResult<records::Capabilities>{capabilities, "{\"x\":1}"}));
    // Quiet output lists the allowed permissions and not the decisions: project.read is printed
    // although no decision in the record names it.
    EXPECT_EQ(harness.run({"access", "capabilities", "--resource", "Project:p:1", "--quiet"}).out,
              "workspace.read\nproject.read\n");
}

TEST(AccessCatalog, PrintsHeadingAndPermissions) {
    ApplicationHarness harness;
    signIn(harness, std::nullopt);
    EXPECT_CALL(harness.addGateway<Gateway>(), getAuthorizationCatalog())
        .WillOnce(Return(testing::sampleCatalogResult()));
    EXPECT_EQ(harness.run({"access", "catalog"}).out,
              "Catalog version: 7\n"
              "Resource types: ORGANIZATION,WORKSPACE,PROJECT\n"
              "\n"
              "PERMISSION     SUBJECT   EVALUATED ON  INTERNAL  ON PARENT  \n"
              "project.read   PROJECT   RESOURCE      no        no         \n"
              "project.write  PROJECT   RESOURCE      no        yes        \n"
              "pipeline.run   PIPELINE  PARENT        yes       yes        \n");
    // A gateway with its own expectation is added for each of the three runs, as WillOnce covers a
    // single call.
    EXPECT_CALL(harness.addGateway<Gateway>(), getAuthorizationCatalog())
        .WillOnce(Return(testing::sampleCatalogResult()));
    EXPECT_EQ(harness.run({"access", "catalog", "--quiet"}).out,
              "project.read\nproject.write\npipeline.run\n");
    EXPECT_CALL(harness.addGateway<Gateway>(), getAuthorizationCatalog())
        .WillOnce(Return(testing::sampleCatalogResult()));
    EXPECT_EQ(harness.run({"access", "catalog", "--output", "json"}).out, "{\"version\":7}\n");
}

// An error thrown by the gateway has to reach the caller with its kind and HTTP status intact.
TEST(AccessCatalog, ServiceFailurePropagates) {
    ApplicationHarness harness;
    signIn(harness, std::nullopt);
    EXPECT_CALL(harness.addGateway<Gateway>(), getAuthorizationCatalog())
        .WillOnce(::testing::Throw(ApiError("forbidden", 403, "{}")));
    const auto result = harness.run({"access", "catalog"});
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.httpStatus, 403);
}

}  // namespace
}  // namespace velmora::velm::application
