#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using ::testing::_;
using testing::ApplicationHarness;
using ::testing::InSequence;
using Gateway = testing::MockGateways<testing::MockWorkspaceGateway>;
using ::testing::Return;
using testing::signIn;

// The JSON half is "[]" although the records hold Acme, so printing this reply in place of the
// team reply would show up in the JSON test.
records::ApiResult<std::vector<records::Organization>> organizations() {
    return {{{"org-1", "Acme", "acme", false, "ADMIN", "", ""}}, "[]"};
}

// The JSON carries just the ids, so a JSON test can tell the received body from one rebuilt out of
// the records. Web has 0 members to show that zero is printed and not left blank.
records::ApiResult<std::vector<records::Team>> teams() {
    return {{{"team-1", "org-1", "Core", "core", 3, "", ""},
             {"team-2", "org-1", "Web", "web", 0, "", ""}},
            R"([{"id":"team-1"},{"id":"team-2"}])"};
}

// The name can vary while the id and slug stay fixed, which is what the rename test needs.
records::ApiResult<records::Team> core(std::string name = "Core") {
    return {{"team-1", "org-1", name, "core", 3, "", ""}, R"({"id":"team-1"})"};
}

// Each member has a distinct id, name, email and handle. Removal tests pick the second one, so
// code that simply took the first would send "u-1" and fail.
records::ApiResult<std::vector<records::TeamMember>> members() {
    return {{{"u-1", "Ada Lovelace", "ada@example.com", "ada", "2026-03-01T10:00:00Z"},
             {"u-2", "Grace Hopper", "grace@example.com", "grace", "2026-03-02T10:00:00Z"}},
            R"([{"userId":"u-1"},{"userId":"u-2"}])"};
}

/// A signed-in harness whose gateway expects the organization listing and, unless the command
/// is a team list or create, the team listing of org-1 first.
Gateway& teamGateway(ApplicationHarness& harness, bool listsTeams = true) {
    signIn(harness);
    // Expectations must be set on this reference before the harness runs, since gMock needs them
    // in place before the calls.
    Gateway& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listOrganizations()).WillOnce(Return(organizations()));
    // With false, listTeams has no expectation and the strict mock rejects it, so create and list
    // tests can control that call themselves.
    if (listsTeams) {
        EXPECT_CALL(gateway, listTeams("org-1")).WillOnce(Return(teams()));
    }
    return gateway;
}

TEST(TeamList, ListsTheOrganizationsTeams) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string expected;
    };
    // Columns are padded to their widest cell plus two spaces, the last one included: "team-1" has
    // 6 characters, so ID fills 8. In the JSON case --quiet has no effect, and a newline follows
    // the body.
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID      NAME  SLUG  MEMBERS  \n"
         "team-1  Core  core  3        \n"
         "team-2  Web   web   0        \n"},
        {"quiet", {"--quiet"}, "team-1\nteam-2\n"},
        {"json",
         {"--output", "json", "--quiet"},
         R"([{"id":"team-1"},{"id":"team-2"}])"
         "\n"},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        teamGateway(harness);
        std::vector<std::string_view> arguments = {"team", "list", "--organization", "Acme"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.status, 0) << c.name << result.failure;
        EXPECT_EQ(result.out, c.expected) << c.name;
        // Listing teams works from an organization, so the gateway must be configured without a
        // workspace id.
        EXPECT_FALSE(harness.gatewayConfigs.at(0).workspaceId()) << c.name;
    }
}

TEST(TeamShow, ListsOrganizationsAndTeamsThenGetsTheTeam) {
    ApplicationHarness harness;
    signIn(harness);
    Gateway& gateway = harness.addGateway<Gateway>();
    {
        // While this object lives, new expectations must be met in order. Each call supplies what
        // the next needs: "acme" gives org-1, then "core" gives team-1.
        InSequence order;
        EXPECT_CALL(gateway, listOrganizations()).WillOnce(Return(organizations()));
        EXPECT_CALL(gateway, listTeams("org-1")).WillOnce(Return(teams()));
        EXPECT_CALL(gateway, getTeam("org-1", "team-1")).WillOnce(Return(core()));
    }
    const auto result = harness.run({"team", "show", "core", "--organization", "acme"});
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_EQ(result.out, "ID      NAME  SLUG  MEMBERS  \nteam-1  Core  core  3        \n");
}

TEST(TeamCommands, SelectorFailures) {
    ApplicationHarness unknownOrganization;
    signIn(unknownOrganization);
    // listTeams has no expectation, so the command must stop once the organization is not found.
    EXPECT_CALL(unknownOrganization.addGateway<Gateway>(), listOrganizations())
        .WillOnce(Return(organizations()));
    const auto noOrganization =
        unknownOrganization.run({"team", "list", "--organization", "Globex"});
    EXPECT_EQ(noOrganization.failureKind, "invalid_argument");
    EXPECT_EQ(noOrganization.failure, "organization not found: Globex");

    ApplicationHarness unknownTeam;
    // getTeam is left without an expectation: a failed lookup must not reach it.
    teamGateway(unknownTeam);
    EXPECT_EQ(unknownTeam.run({"team", "show", "Mobile", "--organization", "acme"}).failure,
              "team not found: Mobile");

    ApplicationHarness unknownMember;
    Gateway& gateway = teamGateway(unknownMember);
    EXPECT_CALL(gateway, listTeamMembers("org-1", "team-1")).WillOnce(Return(members()));
    // --yes rules out the prompt as the cause, leaving the member lookup as the failure. A removal
    // call would also fail the strict mock.
    const auto noMember = unknownMember.run(
        {"team", "member", "remove", "core", "bob@example.com", "--organization", "acme", "--yes"});
    EXPECT_EQ(noMember.failure, "team member not found: bob@example.com");
}

TEST(TeamCreate, SendsTheOrganizationAndTheSlugOnlyWhenGiven) {
    ApplicationHarness harness;
    // teamGateway runs once inside the macro, so sign-in and the organization expectation are in
    // place before this one is added. The empty third argument stands for the omitted slug.
    EXPECT_CALL(teamGateway(harness, false), createTeam("org-1", "Core", ""))
        .WillOnce(Return(core()));
    EXPECT_EQ(harness.run({"team", "create", "Core", "--organization", "acme", "--quiet"}).out,
              "team-1\n");

    // The second run reuses the sign-in but needs a new gateway, as the first one's WillOnce
    // expectations are used up. Organizations are listed even though the selector is already the
    // id org-1.
    Gateway& second = harness.addGateway<Gateway>();
    EXPECT_CALL(second, listOrganizations()).WillOnce(Return(organizations()));
    EXPECT_CALL(second, createTeam("org-1", "Core", "core")).WillOnce(Return(core()));
    EXPECT_EQ(harness
                  .run({"team", "create", "Core", "--organization", "org-1", "--slug", "core",
                        "--output", "json"})
                  .out,
              R"({"id":"team-1"})"
              "\n");
}

TEST(TeamRename, RenamesTheSelectedTeam) {
    ApplicationHarness harness;
    // The selector "Core" must be resolved to team-1 before the rename. The longer name in the
    // reply widens the NAME column from 6 to 10 characters, padding included.
    EXPECT_CALL(teamGateway(harness), renameTeam("org-1", "team-1", "Platform"))
        .WillOnce(Return(core("Platform")));
    const auto result =
        harness.run({"team", "rename", "Core", "Platform", "--organization", "acme"});
    EXPECT_EQ(result.out, "ID      NAME      SLUG  MEMBERS  \nteam-1  Platform  core  3        \n");
}

TEST(TeamMemberList, PrintsTheMembers) {
    ApplicationHarness harness;
    // The team is looked up by its slug, and the member listing then receives ids. The longest
    // email has 17 characters, so that column takes 19.
    EXPECT_CALL(teamGateway(harness), listTeamMembers("org-1", "team-1"))
        .WillOnce(Return(members()));
    const auto result = harness.run({"team", "member", "list", "core", "--organization", "acme"});
    EXPECT_EQ(result.out,
              "USER ID  NAME          EMAIL              HANDLE  JOINED                \n"
              "u-1      Ada Lovelace  ada@example.com    ada     2026-03-01T10:00:00Z  \n"
              "u-2      Grace Hopper  grace@example.com  grace   2026-03-02T10:00:00Z  \n");

    ApplicationHarness quiet;
    // Quiet output gives user ids, not emails or handles.
    EXPECT_CALL(teamGateway(quiet), listTeamMembers("org-1", "team-1")).WillOnce(Return(members()));
    EXPECT_EQ(
        quiet.run({"team", "member", "list", "core", "--organization", "acme", "--quiet"}).out,
        "u-1\nu-2\n");
}

TEST(TeamMemberAdd, AddsByEmail) {
    ApplicationHarness harness;
    // The email goes straight to the gateway with no member listing beforehand. The result type is
    // spelled out because Return cannot deduce a type from a braced list.
    EXPECT_CALL(teamGateway(harness), addTeamMember("org-1", "team-1", "ada@example.com"))
        .WillOnce(Return(
            records::ApiResult<records::TeamMember>{members().value[0], R"({"userId":"u-1"})"}));
    const auto result = harness.run({"team", "member", "add", "team-1", "--organization", "acme",
                                     "--email", "ada@example.com"});
    EXPECT_EQ(result.status, 0) << result.failure;
    EXPECT_EQ(result.out,
              "USER ID  NAME          EMAIL            HANDLE  JOINED                \n"
              "u-1      Ada Lovelace  ada@example.com  ada     2026-03-01T10:00:00Z  \n");
}

TEST(TeamMemberRemove, ConfirmationDecidesWhatHappens) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        // Decides whether the removal call is expected at all, separately from the text, since a
        // cancelled quiet run prints nothing to out.
        bool removed;
        std::string out;
        std::string err;
        std::string failure;
    };
    // Expected on the error stream, which keeps standard output free for results. It uses the
    // member's email and the team's name from the replies, so both lookups must come first.
    const std::string question = "Remove 'grace@example.com' from team 'Core'? [y/N] ";
    // "y" and "YES" accept while "Yes" cancels. End of input is a failure, not a refusal. JSON
    // output without --yes fails before asking, even though "y" is waiting in the input.
    const std::vector<Case> cases = {
        {"yes", {}, "y\n", true, "Removed grace@example.com from team Core\n", question, ""},
        {"YES", {}, "YES\n", true, "Removed grace@example.com from team Core\n", question, ""},
        {"no", {}, "n\n", false, "Team-member removal cancelled\n", question, ""},
        {"Yes is no", {}, "Yes\n", false, "Team-member removal cancelled\n", question, ""},
        {"quiet no", {"--quiet"}, "n\n", false, "", question, ""},
        {"end of input", {}, "", false, "", question, "cannot read command input"},
        {"--yes asks nothing",
         {"--yes"},
         "",
         true,
         "Removed grace@example.com from team Core\n",
         "",
         ""},
        {"--yes quiet", {"--yes", "--quiet"}, "", true, "", "", ""},
        {"json needs --yes",
         {"--output", "json"},
         "y\n",
         false,
         "",
         "",
         "--yes is required for destructive commands with --output json"},
        {"json with --yes",
         {"--output", "json", "--yes"},
         "",
         true,
         R"({"memberId":"u-2","removed":true,"teamId":"team-1"})"
         "\n",
         "",
         ""},
    };
    for (const auto& c : cases) {
        ApplicationHarness harness;
        Gateway& gateway = teamGateway(harness);
        // Expected in every case, including JSON without --yes, so the member is looked up before
        // the confirmation rule is applied.
        EXPECT_CALL(gateway, listTeamMembers("org-1", "team-1")).WillOnce(Return(members()));
        // gMock tries the newest expectation first, so this catch-all must be set before the
        // specific one below. A removal with other ids falls through to it and fails; set in the
        // reverse order, it would also catch the correct call.
        EXPECT_CALL(gateway, removeTeamMember(_, _, _)).Times(0);
        if (c.removed) {
            EXPECT_CALL(gateway, removeTeamMember("org-1", "team-1", "u-2")).Times(1);
        }
        std::vector<std::string_view> arguments = {
            "team", "member", "remove", "Core", "grace@example.com", "--organization", "acme"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = harness.run(arguments, c.input);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        // The harness reports -1 for a failed command; a cancelled removal is not a failure and
        // must give 0.
        EXPECT_EQ(result.status, c.failure.empty() ? 0 : -1) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

TEST(TeamMemberRemove, MemberMayBeNamedByHandleOrId) {
    // The handle, the id and the full name must each lead to the same member, u-2.
    for (const std::string_view selector : {"grace", "u-2", "Grace Hopper"}) {
        ApplicationHarness harness;
        Gateway& gateway = teamGateway(harness);
        EXPECT_CALL(gateway, listTeamMembers("org-1", "team-1")).WillOnce(Return(members()));
        // Without Times or an action, gMock expects exactly one call.
        EXPECT_CALL(gateway, removeTeamMember("org-1", "team-1", "u-2"));
        const auto result = harness.run(
            {"team", "member", "remove", "core", selector, "--organization", "acme", "--yes"});
        // The message shows the email whichever selector was typed, so it comes from the member
        // record and not from the argument.
        EXPECT_EQ(result.out, "Removed grace@example.com from team Core\n") << selector;
    }
}

}  // namespace
}  // namespace velmora::velm::application
