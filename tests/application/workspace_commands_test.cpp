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

const std::string kListJson =
    R"({"items":[{"id":"ws-1","name":"Acme","slug":"acme"},{"id":"ws-2","name":"Ada","slug":"ada"}]})";

records::ApiResult<std::vector<records::Workspace>> twoWorkspaces() {
    return {{{"ws-1", "Acme", "acme", false, "OWNER"}, {"ws-2", "Ada", "ada", true, "MEMBER"}},
            kListJson};
}

TEST(WorkspaceList, PrintsEveryModeWithoutSendingTheActiveWorkspace) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID    NAME  SLUG  ROLE    PERSONAL  \n"
         "ws-1  Acme  acme  OWNER   no        \n"
         "ws-2  Ada   ada   MEMBER  yes       \n"},
        {"quiet", {"--quiet"}, "ws-1\nws-2\n"},
        {"json wins over quiet", {"--output", "json", "--quiet"}, kListJson + "\n"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        signIn(harness, "ws-2");
        EXPECT_CALL(harness.addGateway<Gateway>(), listWorkspaces())
            .WillOnce(Return(twoWorkspaces()));
        std::vector<std::string_view> arguments = {"workspace", "list"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.status, 0) << c.name << result.failure;
        EXPECT_EQ(result.out, c.expected) << c.name;
        ASSERT_EQ(harness.gatewayConfigs.size(), 1U) << c.name;
        EXPECT_FALSE(harness.gatewayConfigs[0].workspaceId()) << c.name;
        EXPECT_EQ(harness.gatewayConfigs[0].accessToken(), "tok-access-1") << c.name;
    }
}

TEST(WorkspaceCommands, RequireSignInBeforeAnyServiceCall) {
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"workspace", "list"},
          {"workspace", "current"},
          {"workspace", "use", "acme"},
          {"workspace", "list", "--workspace", "acme"}}) {
        ApplicationHarness harness;
        harness.addProfile("default", "https://api.velmora.test", "ws-1");
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.failureKind, "invalid_argument");
        EXPECT_EQ(result.failure, "not authenticated; run 'velm auth login'");
        EXPECT_TRUE(harness.gatewayConfigs.empty());
    }
}

TEST(WorkspaceCreate, SendsTheSlugOnlyWhenGiven) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string slug;
        std::string expected;
    };
    const std::string created = R"({"id":"ws-9","name":"demo","slug":"demo-1"})";
    const std::vector<Case> cases = {
        {"no slug",
         {"workspace", "create", "demo"},
         "",
         "ID    NAME  SLUG    ROLE   \nws-9  demo  demo-1  OWNER  \n"},
        {"slug",
         {"workspace", "create", "demo", "--slug", "demo-1", "--quiet"},
         "demo-1",
         "ws-9\n"},
        {"json", {"workspace", "create", "demo", "--output", "json"}, "", created + "\n"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        signIn(harness, std::nullopt);
        EXPECT_CALL(harness.addGateway<Gateway>(), createWorkspace("demo", c.slug))
            .WillOnce(Return(records::ApiResult<records::Workspace>{
                {"ws-9", "demo", "demo-1", false, "OWNER"}, created}));
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.status, 0) << c.name << result.failure;
        EXPECT_EQ(result.out, c.expected) << c.name;
    }
}

TEST(WorkspaceUse, StoresTheWorkspaceAndPrintsTheBuiltObject) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"by slug, table",
         {"workspace", "use", "ada"},
         "ID    NAME  SLUG  ROLE    \nws-2  Ada   ada   MEMBER  \n"},
        {"by name, json",
         {"workspace", "use", "Ada", "--output", "json"},
         R"({"id":"ws-2","name":"Ada","personal":true,"role":"MEMBER","slug":"ada"})"
         "\n"},
        {"by id, quiet", {"workspace", "use", "ws-2", "--quiet"}, "ws-2\n"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        signIn(harness, "ws-1");
        EXPECT_CALL(harness.addGateway<Gateway>(), listWorkspaces())
            .WillOnce(Return(twoWorkspaces()));
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.status, 0) << c.name << result.failure;
        EXPECT_EQ(result.out, c.expected) << c.name;
        EXPECT_EQ(harness.profiles.stored.at(0).workspaceId, "ws-2") << c.name;
    }
}

TEST(WorkspaceUse, FailuresLeaveTheProfileUnchanged) {
    ApplicationHarness harness;
    signIn(harness, "ws-1");
    EXPECT_CALL(harness.addGateway<Gateway>(), listWorkspaces()).WillOnce(Return(twoWorkspaces()));
    const auto unknown = harness.run({"workspace", "use", "ACME"});
    EXPECT_EQ(unknown.failureKind, "invalid_argument");
    EXPECT_EQ(unknown.failure, "workspace not found: ACME");
    EXPECT_EQ(harness.profiles.stored.at(0).workspaceId, "ws-1");

    ApplicationHarness ambiguous;
    signIn(ambiguous, std::nullopt);
    EXPECT_CALL(ambiguous.addGateway<Gateway>(), listWorkspaces())
        .WillOnce(Return(records::ApiResult<std::vector<records::Workspace>>{
            {{"ws-1", "Acme", "acme", false, "OWNER"}, {"ws-2", "Other", "Acme", false, "OWNER"}},
            "[]"}));
    EXPECT_EQ(ambiguous.run({"workspace", "use", "Acme"}).failure,
              "workspace name is ambiguous; use its ID: Acme");
    EXPECT_FALSE(ambiguous.profiles.stored.at(0).workspaceId);

    // A token from the environment lets a profile that was never stored reach the service.
    ApplicationHarness unsaved;
    testing::ScopedEnvironment token("VELMORA_ACCESS_TOKEN", "tok-env");
    EXPECT_CALL(unsaved.addGateway<Gateway>(), listWorkspaces()).WillOnce(Return(twoWorkspaces()));
    const auto missing = unsaved.run({"workspace", "use", "acme", "--profile", "ci"});
    EXPECT_EQ(missing.failureKind, "invalid_argument");
    EXPECT_EQ(missing.failure, "profile not found: ci");
    EXPECT_TRUE(unsaved.profiles.stored.empty());
}

TEST(WorkspaceCurrent, ShowsTheSessionWorkspace) {
    ApplicationHarness harness;
    signIn(harness, "ws-1");
    EXPECT_CALL(harness.addGateway<Gateway>(), listWorkspaces()).WillOnce(Return(twoWorkspaces()));
    const auto fromProfile = harness.run({"workspace", "current", "--output", "json"});
    EXPECT_EQ(fromProfile.out,
              R"({"id":"ws-1","name":"Acme","personal":false,"role":"OWNER","slug":"acme"})"
              "\n");

    // --workspace is resolved by the session with one listing, then shown after a second one.
    Gateway& session = harness.addGateway<Gateway>();
    Gateway& command = harness.addGateway<Gateway>();
    EXPECT_CALL(session, listWorkspaces()).WillOnce(Return(twoWorkspaces()));
    EXPECT_CALL(command, listWorkspaces()).WillOnce(Return(twoWorkspaces()));
    const auto overridden = harness.run({"workspace", "current", "--workspace", "Ada"});
    EXPECT_EQ(overridden.out, "ID    NAME  SLUG  ROLE    \nws-2  Ada   ada   MEMBER  \n");
    EXPECT_FALSE(harness.gatewayConfigs.back().workspaceId());
    EXPECT_EQ(harness.profiles.stored.at(0).workspaceId, "ws-1");
}

TEST(WorkspaceCurrent, FailsWithoutAVisibleWorkspace) {
    ApplicationHarness none;
    signIn(none, std::nullopt);
    none.addGateway<Gateway>();
    const auto result = none.run({"workspace", "current"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure, "no active workspace; run 'velm workspace use <id|slug>'");

    ApplicationHarness stale;
    signIn(stale, "ws-gone");
    EXPECT_CALL(stale.addGateway<Gateway>(), listWorkspaces()).WillOnce(Return(twoWorkspaces()));
    EXPECT_EQ(stale.run({"workspace", "current"}).failure, "workspace not found: ws-gone");
}

TEST(WorkspaceRename, RenamesTheSelectedWorkspace) {
    ApplicationHarness harness;
    signIn(harness, std::nullopt);
    Gateway& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listWorkspaces()).WillOnce(Return(twoWorkspaces()));
    EXPECT_CALL(gateway, renameWorkspace("ws-1", "Acme Corp"))
        .WillOnce(Return(records::ApiResult<records::Workspace>{
            {"ws-1", "Acme Corp", "acme", false, "OWNER"}, R"({"id":"ws-1"})"}));
    const auto result = harness.run({"workspace", "rename", "acme", "Acme Corp"});
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_EQ(result.out,
              "ID    NAME       SLUG  ROLE   \n"
              "ws-1  Acme Corp  acme  OWNER  \n");

    // A failed listing ends the command before anything is renamed.
    EXPECT_CALL(harness.addGateway<Gateway>(), listWorkspaces())
        .WillOnce(Throw(ApiError("Forbidden", 403, "{}")));
    const auto refused = harness.run({"workspace", "rename", "acme", "X"});
    EXPECT_EQ(refused.failureKind, "api");
    EXPECT_EQ(refused.httpStatus, 403);
}

}  // namespace
}  // namespace velmora::velm::application
