/*
 * Checks what CliApplication demands of its dependencies and how it turns a parsed command into a
 * client configuration. Tests fill the profiles and tokens of an ApplicationHarness, then either
 * run arguments through it or build a CliApplication from its dependencies and call
 * resolveClientConfig directly. The harness records the configurations its gateway factory
 * receives, and an empty record shows that no gateway was asked for. Failures are told apart by
 * their exact message.
 */
#include "application/cli_application.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "application/command_catalogue.hpp"
#include "application/support/application_harness.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockWorkspaceGateway>;

using testing::ApplicationHarness;
using ::testing::Return;
using testing::ScopedEnvironment;

// Each round takes a fresh set of dependencies and clears exactly one, so a constructor that
// checks only some of them fails the test with the index it let through. The browser opener and
// the clock are different: both may be null at once.
TEST(CliApplication, RefusesMissingDependencies) {
    ApplicationHarness harness;
    for (int missing = 0; missing < 4; ++missing) {
        ApplicationDependencies dependencies = harness.dependencies();
        if (missing == 0) dependencies.transportFactory = nullptr;
        if (missing == 1) dependencies.gatewayFactory = nullptr;
        if (missing == 2) dependencies.passwordReader = nullptr;
        if (missing == 3) dependencies.sleeper = nullptr;
        try {
            CliApplication application(std::move(dependencies));
            // Reached only when the constructor did not throw; without this line such a round
            // would pass unnoticed.
            ADD_FAILURE() << "accepted without dependency " << missing;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Velm application dependencies are required");
        }
    }
    ApplicationDependencies withoutOptional = harness.dependencies();
    withoutOptional.browserOpener = nullptr;
    withoutOptional.clock = nullptr;
    EXPECT_NO_THROW(CliApplication{std::move(withoutOptional)});
}

// The front end answers help, version and completion before dispatch; reaching the dispatcher
// with one is a fault, reported before anything is read or written.
TEST(CliApplication, LeavesBuiltinCommandsToTheFrontEnd) {
    for (const auto& arguments :
         {std::vector<std::string_view>{"version"}, std::vector<std::string_view>{"help", "auth"},
          std::vector<std::string_view>{"completion", "bash"}}) {
        ApplicationHarness harness;
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.failureKind, "logic") << arguments[0];
        EXPECT_EQ(result.failure, "the front end answers this Velm command");
        EXPECT_EQ(result.out, "");
        // Both records are empty, so the command was turned away before a gateway or a transport
        // was requested.
        EXPECT_TRUE(harness.gatewayConfigs.empty());
        EXPECT_TRUE(harness.transportConfigs.empty());
    }
}

TEST(CliApplication, RejectsIdsOutsideTheCatalogue) {
    ApplicationHarness harness;
    CliApplication application(harness.dependencies());
    application::ParsedCommand command;
    // The first identifier past the last command's.
    command.id = static_cast<application::CommandId>(commandCatalogue.size());
    std::istringstream in;
    std::ostringstream out, err;
    try {
        application.run(command, in, out, err);
        ADD_FAILURE();
    } catch (const std::logic_error& error) {
        // std::invalid_argument derives from std::logic_error and would land in this handler too,
        // so it is the message that identifies the failure.
        EXPECT_STREQ(error.what(), "unsupported Velm command");
    }
}

// The server and the timeout come from the command, the token and the workspace from the active
// profile. The profile already has a workspace, so requiring one needs no listing and no gateway
// is prepared.
TEST(ResolveSession, UsesProfileTokenAndOptions) {
    ApplicationHarness harness;
    harness.addProfile("work", "https://api.work.test", "ws-9");
    harness.profiles.active = "work";
    harness.credentials.tokens["work"] = "stored-token";
    CliApplication application(harness.dependencies());
    std::ostringstream diagnostics;

    application::ParsedCommand command;
    command.id = application::CommandId::Status;
    command.optionValues["server"] = "https://other.test/";
    command.timeout = std::chrono::seconds(7);
    const auto resolved = application.resolveClientConfig(command, true, diagnostics);
    EXPECT_EQ(resolved.profileName, "work");
    EXPECT_EQ(resolved.config.serverUrl(), "https://other.test");
    EXPECT_EQ(resolved.config.accessToken(), "stored-token");
    EXPECT_EQ(resolved.config.workspaceId(), "ws-9");
    EXPECT_EQ(resolved.config.requestTimeout(), 7);
}

// An option overrides the profile's workspace for this command only. `acme` is the slug of ws-1,
// whose name is `Acme Corp`, so the match is made on the slug and the configuration ends up with
// the ID, not the text that was typed.
TEST(ResolveSession, WorkspaceOptionSelectsFromTheList) {
    ApplicationHarness harness;
    harness.addProfile("default", "https://api.velmora.test", "ws-old");
    harness.credentials.tokens["default"] = "t";
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listWorkspaces())
        .WillOnce(Return(records::ApiResult<std::vector<records::Workspace>>{
            {{"ws-1", "Acme Corp", "acme", false, "OWNER"},
             {"ws-2", "Other", "other", false, "MEMBER"}},
            "[]"}));
    CliApplication application(harness.dependencies());
    std::ostringstream diagnostics;
    application::ParsedCommand command;
    command.optionValues["workspace"] = "acme";
    const auto resolved = application.resolveClientConfig(command, true, diagnostics);
    EXPECT_EQ(resolved.config.workspaceId(), "ws-1");
    // An assertion that stops the test, because the lines below index the first configuration.
    ASSERT_EQ(harness.gatewayConfigs.size(), 1U);
    // The listing itself runs without the profile's workspace.
    EXPECT_EQ(harness.gatewayConfigs[0].workspaceId(), std::nullopt);
    EXPECT_EQ(harness.gatewayConfigs[0].accessToken(), "t");
    // Nothing is stored.
    EXPECT_EQ(harness.profiles.stored[0].workspaceId, "ws-old");
}

// Each case leaves out or spoils one thing the session needs and expects the matching message. In
// the last case `Acme` is the name of ws-1 and the slug of ws-2: a match on either field counts,
// so two workspaces qualify and neither is picked.
TEST(ResolveSession, Failures) {
    struct Case {
        const char* name;
        bool signedIn;
        // Null when the command is given no `--workspace`.
        const char* workspaceOption;
        bool requireWorkspace;
        // What the service lists; used only when the case is signed in and passes the option.
        std::vector<records::Workspace> workspaces;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"signed out with --workspace",
         false,
         "acme",
         false,
         {},
         "not authenticated; run 'velm auth login'"},
        {"no workspace",
         true,
         nullptr,
         true,
         {},
         "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace"},
        {"unknown workspace",
         true,
         "nope",
         false,
         {{"ws-1", "Acme", "acme", false, ""}},
         "workspace not found: nope"},
        {"ambiguous workspace",
         true,
         "Acme",
         false,
         {{"ws-1", "Acme", "acme-1", false, ""}, {"ws-2", "Other", "Acme", false, ""}},
         "workspace name is ambiguous; use its ID: Acme"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        if (c.signedIn) harness.credentials.tokens["default"] = "t";
        // A list is prepared only where one is needed. Signed out, the missing token has to be
        // noticed before the service is asked, and without the option there is no name to look up.
        if (c.signedIn && c.workspaceOption) {
            EXPECT_CALL(harness.addGateway<Gateway>(), listWorkspaces())
                .WillOnce(Return(
                    records::ApiResult<std::vector<records::Workspace>>{c.workspaces, "[]"}));
        }
        CliApplication application(harness.dependencies());
        std::ostringstream diagnostics;
        application::ParsedCommand command;
        if (c.workspaceOption) command.optionValues["workspace"] = c.workspaceOption;
        try {
            application.resolveClientConfig(command, c.requireWorkspace, diagnostics);
            ADD_FAILURE() << c.name;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.expected) << c.name;
        }
        if (!c.signedIn) {
            EXPECT_TRUE(harness.gatewayConfigs.empty()) << c.name;
        }
    }
}

// No gateway is added to the harness, so its factory has none to give. openGateway turns that into
// an exception, which spares its callers a null check.
TEST(OpenGateway, EmptyFactoryResultIsARuntimeError) {
    ApplicationHarness harness;
    std::ostringstream diagnostics;
    try {
        openGateway(harness.dependencies(), config::ClientConfig::fromEnvironment(), diagnostics);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Velmora gateway factory returned no gateway");
    }
}

}  // namespace
}  // namespace velmora::velm::application
