#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"

namespace velmora::velm::application {
namespace {

using testing::ApplicationHarness;
using testing::ScopedEnvironment;

void addThreeProfiles(ApplicationHarness& harness) {
    harness.addProfile("beta", "https://api.beta.test");
    harness.addProfile("Zed", "https://api.zed.test", "ws-z");
    harness.addProfile("alpha", "https://api.alpha.test");
    harness.profiles.active = "beta";
}

TEST(ProfileList, PrintsSortedProfilesInEveryMode) {
    struct Case {
        std::vector<std::string_view> extra;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{},
         "ACTIVE  NAME   SERVER                  WORKSPACE  \n"
         "        Zed    https://api.zed.test    ws-z       \n"
         "        alpha  https://api.alpha.test  -          \n"
         "*       beta   https://api.beta.test   -          \n"},
        {{"--quiet"}, "Zed\nalpha\nbeta\n"},
        {{"--output", "json", "--quiet"},
         R"([{"active":false,"name":"Zed","serverUrl":"https://api.zed.test","workspaceId":"ws-z"},)"
         R"({"active":false,"name":"alpha","serverUrl":"https://api.alpha.test","workspaceId":null},)"
         R"({"active":true,"name":"beta","serverUrl":"https://api.beta.test","workspaceId":null}])"
         "\n"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        addThreeProfiles(harness);
        std::vector<std::string_view> arguments = {"profile", "list"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.expected);
    }
    ApplicationHarness empty;
    EXPECT_EQ(empty.run({"profile", "list"}).out, "ACTIVE  NAME  SERVER  WORKSPACE  \n");
    EXPECT_EQ(empty.run({"profile", "list", "--output", "json"}).out, "[]\n");
}

TEST(ProfileShow, NamedActiveOrDefault) {
    ApplicationHarness harness;
    addThreeProfiles(harness);
    EXPECT_EQ(harness.run({"profile", "show"}).out,
              "ACTIVE  NAME  SERVER                 WORKSPACE  \n"
              "*       beta  https://api.beta.test  -          \n");
    EXPECT_EQ(
        harness.run({"profile", "show", "--profile", "Zed", "--output", "json"}).out,
        R"({"active":false,"name":"Zed","serverUrl":"https://api.zed.test","workspaceId":"ws-z"})"
        "\n");
    const auto missing = harness.run({"profile", "show", "--profile", "zed"});
    EXPECT_EQ(missing.failure, "profile not found: zed");

    ApplicationHarness none;
    const auto fallback = none.run({"profile", "show"});
    EXPECT_EQ(fallback.failureKind, "invalid_argument");
    EXPECT_EQ(fallback.failure, "profile not found: default");
}

TEST(ProfileCreate, FirstProfileBecomesActive) {
    ApplicationHarness harness;
    const auto first =
        harness.run({"profile", "create", "ci", "--server", "https://api.ci.test//"});
    EXPECT_EQ(first.out,
              "ACTIVE  NAME  SERVER               WORKSPACE  \n"
              "*       ci    https://api.ci.test  -          \n");
    const auto second =
        harness.run({"profile", "create", "dev", "--server", "https://api.dev.test", "--quiet"});
    EXPECT_EQ(second.out, "dev\n");
    EXPECT_EQ(harness.profiles.active, "ci");

    const auto again = harness.run({"profile", "create", "ci", "--server", "https://x.test"});
    EXPECT_EQ(again.failure, "profile already exists: ci");
    const auto plain = harness.run({"profile", "create", "web", "--server", "http://x.test"});
    EXPECT_EQ(plain.failure, "Velmora server URL must use HTTPS");
    const auto emptyName = harness.run({"profile", "create", "", "--server", "https://x.test"});
    EXPECT_EQ(emptyName.failure, "profile name cannot be empty");
    EXPECT_EQ(harness.profiles.stored.size(), 2U);
}

TEST(ProfileUse, MakesTheProfileActive) {
    ApplicationHarness harness;
    addThreeProfiles(harness);
    EXPECT_EQ(harness.run({"profile", "use", "alpha"}).out, "Active profile: alpha\n");
    EXPECT_EQ(harness.profiles.active, "alpha");
    EXPECT_EQ(harness.run({"profile", "use", "Zed", "--output", "json"}).out,
              "{\"active\":true,\"profile\":\"Zed\"}\n");
    EXPECT_EQ(harness.run({"profile", "use", "nope"}).failure, "profile not found: nope");
    EXPECT_EQ(harness.profiles.active, "Zed");
}

TEST(ProfileDelete, ConfirmationDecidesWhatHappens) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        bool deleted;
        std::string out;
        std::string err;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"yes answer",
         {},
         "y\n",
         true,
         "Deleted profile beta\n",
         "Delete profile 'beta'? [y/N] ",
         ""},
        {"Yes cancels",
         {},
         "Yes\n",
         false,
         "Profile deletion cancelled\n",
         "Delete profile 'beta'? [y/N] ",
         ""},
        {"quiet cancel", {"--quiet"}, "n\n", false, "", "Delete profile 'beta'? [y/N] ", ""},
        {"flag skips question", {"--yes"}, "", true, "Deleted profile beta\n", "", ""},
        {"json needs yes",
         {"--output", "json"},
         "y\n",
         false,
         "",
         "",
         "--yes is required for destructive commands with --output json"},
        {"json with yes",
         {"--output", "json", "--yes"},
         "",
         true,
         "{\"deleted\":true,\"profile\":\"beta\"}\n",
         "",
         ""},
        {"end of input",
         {},
         "",
         false,
         "",
         "Delete profile 'beta'? [y/N] ",
         "cannot read command input"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        addThreeProfiles(harness);
        harness.credentials.tokens["beta"] = "t";
        std::vector<std::string_view> arguments = {"profile", "delete", "beta"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(arguments, c.input);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(harness.profiles.stored.size(), c.deleted ? 2U : 3U) << c.name;
        EXPECT_EQ(harness.credentials.tokens.contains("beta"), !c.deleted) << c.name;
        if (c.deleted) {
            EXPECT_EQ(harness.profiles.active, "Zed") << c.name;
        }
    }
    ApplicationHarness harness;
    EXPECT_EQ(harness.run({"profile", "delete", "ghost", "--yes"}).failure,
              "profile not found: ghost");
}

TEST(ProfileCommands, NeverTouchTheService) {
    ApplicationHarness harness;
    ScopedEnvironment badServer("VELMORA_SERVER_URL", "not a url");
    addThreeProfiles(harness);
    EXPECT_EQ(harness.run({"profile", "list", "--quiet"}).status, 0);
    EXPECT_EQ(harness.run({"profile", "use", "alpha"}).status, 0);
    EXPECT_TRUE(harness.gatewayConfigs.empty());
    EXPECT_TRUE(harness.transportConfigs.empty());
}

}  // namespace
}  // namespace velmora::velm::application
