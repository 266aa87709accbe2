/*
 * Runs the organization commands through an ApplicationHarness and checks what they print, how
 * they fail and which gateway calls they make. A test signs in, adds a mock gateway with its
 * expected calls and canned replies, and then runs the command line. Expectations must be in place
 * before the run, because the command reaches the mock during it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using testing::ApplicationHarness;
using Gateway = testing::MockGateways<testing::MockWorkspaceGateway>;
using ::testing::Return;
using testing::signIn;
using ::testing::Throw;

// Holds one organization while the parsed value beside it holds two, so the json case passes only
// if the reply body itself is printed and not a rebuilt list.
const std::string kListJson = R"([{"id":"org-1","name":"Acme","slug":"acme"}])";

// The boolean prints as PERSONAL and the string after it as ROLE; the table swaps their order.
records::ApiResult<std::vector<records::Organization>> organizations() {
    return {{{"org-1", "Acme", "acme", false, "ADMIN", "", ""},
             {"org-2", "Ada", "ada", true, "OWNER", "", ""}},
            kListJson};
}

// The name goes into the record and, unescaped, into the body, so it must contain no quote or
// backslash.
records::ApiResult<records::Organization> acme(std::string name = "Acme") {
    return {{"org-1", name, "acme", false, "ADMIN", "2026-01-01", "2026-01-02"},
            R"({"id":"org-1","name":")" + name + R"("})"};
}

TEST(OrganizationList, PrintsEveryMode) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID     NAME  SLUG  ROLE   PERSONAL  \n"
         "org-1  Acme  acme  ADMIN  no        \n"
         "org-2  Ada   ada   OWNER  yes       \n"},
        {"quiet", {"--quiet"}, "org-1\norg-2\n"},
        {"json", {"--output", "json"}, kListJson + "\n"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        EXPECT_CALL(harness.addGateway<Gateway>(), listOrganizations())
            .WillOnce(Return(organizations()));
        std::vector<std::string_view> arguments = {"organization", "list"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.status, 0) << c.name << result.failure;
        EXPECT_EQ(result.out, c.expected) << c.name;
        // Stops the test here if no gateway was created, since the next line reads element 0.
        ASSERT_EQ(harness.gatewayConfigs.size(), 1U);
        EXPECT_FALSE(harness.gatewayConfigs[0].workspaceId()) << c.name;
    }
}

TEST(OrganizationShow, SelectsThenFetches) {
    ApplicationHarness harness;
    signIn(harness);
    Gateway& gateway = harness.addGateway<Gateway>();
    ::testing::InSequence order;
    // The sequence makes listing come first: "acme" is a slug, and its ID org-1 is known only from
    // the list.
    EXPECT_CALL(gateway, listOrganizations()).WillOnce(Return(organizations()));
    EXPECT_CALL(gateway, getOrganization("org-1")).WillOnce(Return(acme()));
    const auto result = harness.run({"organization", "show", "acme"});
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_EQ(result.out,
              "ID     NAME  SLUG  ROLE   PERSONAL  \n"
              "org-1  Acme  acme  ADMIN  no        \n");
}

TEST(OrganizationShow, SelectorFailures) {
    struct Case {
        const char* name;
        std::string selector;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"unknown", "nope", "organization not found: nope"},
        {"case differs", "ACME", "organization not found: ACME"},
        {"ambiguous", "Ada", "organization name is ambiguous; use its ID: Ada"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto listed = organizations();
        // A second organization named Ada makes that name match org-2 and org-3, hence the
        // ambiguity. "ACME" matches neither the name Acme nor the slug acme, so matching is
        // case-sensitive.
        listed.value.push_back({"org-3", "Ada", "ada-2", false, "", "", ""});
        EXPECT_CALL(harness.addGateway<Gateway>(), listOrganizations()).WillOnce(Return(listed));
        const auto result = harness.run({"organization", "show", c.selector});
        EXPECT_EQ(result.failureKind, "invalid_argument") << c.name;
        EXPECT_EQ(result.failure, c.failure) << c.name;
    }
}

TEST(OrganizationCreate, SendsTheSlugOnlyWhenGiven) {
    ApplicationHarness harness;
    signIn(harness);
    // Without --slug the gateway receives an empty string, not a slug derived from the name.
    EXPECT_CALL(harness.addGateway<Gateway>(), createOrganization("Acme", ""))
        .WillOnce(Return(acme()));
    EXPECT_EQ(harness.run({"organization", "create", "Acme", "--quiet"}).out, "org-1\n");
    // The second run on the same harness gets a gateway of its own, with its own expectation.
    EXPECT_CALL(harness.addGateway<Gateway>(), createOrganization("Acme", "acme"))
        .WillOnce(Return(acme()));
    EXPECT_EQ(
        harness.run({"organization", "create", "Acme", "--slug", "acme", "--output", "json"}).out,
        R"({"id":"org-1","name":"Acme"})"
        "\n");
}

TEST(OrganizationRename, RenamesTheSelectedOrganization) {
    ApplicationHarness harness;
    signIn(harness);
    Gateway& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listOrganizations()).WillOnce(Return(organizations()));
    EXPECT_CALL(gateway, renameOrganization("org-1", "Acme Ltd"))
        .WillOnce(Return(acme("Acme Ltd")));
    const auto result =
        harness.run({"organization", "rename", "org-1", "Acme Ltd", "--output", "json"});
    EXPECT_EQ(result.out, R"({"id":"org-1","name":"Acme Ltd"})"
                          "\n");

    // The refusal comes from the list call, so no rename is expected; the error's status 403 must
    // reach the result.
    EXPECT_CALL(harness.addGateway<Gateway>(), listOrganizations())
        .WillOnce(Throw(ApiError("organization access denied", 403, "{}")));
    const auto refused = harness.run({"organization", "rename", "acme", "X"});
    EXPECT_EQ(refused.failureKind, "api");
    EXPECT_EQ(refused.httpStatus, 403);
}

TEST(OrganizationCommands, RequireSignIn) {
    ApplicationHarness harness;
    // A profile without a token: the command must fail before any gateway is configured.
    harness.addProfile("default", "https://api.velmora.test");
    const auto result = harness.run({"organization", "list"});
    EXPECT_EQ(result.failure, "not authenticated; run 'velm auth login'");
    EXPECT_TRUE(harness.gatewayConfigs.empty());
}

}  // namespace
}  // namespace velmora::velm::application
