#include "cli/help_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace velmora::velm::cli {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Topic = std::vector<std::string_view>;

const std::string globalOptionsBlock =
    "\n"
    "Global options:\n"
    "  --profile <name>       Select a local profile\n"
    "  --workspace <id|slug>  Override the active workspace\n"
    "  --output table|json    Select human or machine output\n"
    "  --timeout <seconds>    Set a request timeout between 1 and 300\n"
    "  --jq <expression>      Filter the JSON output through a jq expression\n"
    "  --quiet                 Print identifiers only where supported\n"
    "  --no-color              Disable terminal colors\n"
    "  --help, -h              Show contextual help\n";

const std::string groupFooter = "\nRun 'velm <command> --help' for command-specific usage.\n";

struct UsageCase {
    const char* name;
    CommandId id;
    const char* usage;
};

class UsageLine : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageLine, ListsOperandsThenValueOptionsThenFlags) {
    EXPECT_EQ(usageLine(commandSpecOf(GetParam().id)), GetParam().usage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageLine,
    ::testing::Values(
        UsageCase{"PlainCommand", CommandId::Version, "velm version"},
        UsageCase{"OperandWithAlternatives", CommandId::Completion,
                  "velm completion <bash|zsh|fish|powershell>"},
        UsageCase{"RequiredOptionAndFlag", CommandId::TeamMemberRemove,
                  "velm team member remove <team> <member> --organization <value> [--yes]"},
        UsageCase{"OptionalOptionsSortedThenFlags", CommandId::AuthLogin,
                  "velm auth login [--email <value>] [--server <value>] [--keyring] "
                  "[--password-stdin]"},
        UsageCase{"RequiredAndOptionalMixed", CommandId::TeamMemberAdd,
                  "velm team member add <team> --email <value> --organization <value>"},
        UsageCase{"ManyOptionsInBytewiseOrder", CommandId::ProjectUpdate,
                  "velm project update <project> [--description <value>] [--name <value>] "
                  "[--pr-validation-pipeline <value>] [--require-orvik-findings-resolved <value>] "
                  "[--require-pull-request <value>]"},
        UsageCase{"TwoFlagsSorted", CommandId::RegistryCleanup,
                  "velm registry cleanup <project> [--keep <value>] [--apply] [--yes]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpText, CommandTopicIsItsUsageAndTheGlobalOptions) {
    EXPECT_EQ(helpText(Topic{"status"}),
              "Usage:\n  velm status [--server <value>]\n" + globalOptionsBlock);
}

TEST(HelpText, EveryCommandButHelpHasCommandHelp) {
    for (const CommandSpec& entry : commandCatalogue) {
        if (entry.id == CommandId::Help || !entry.notes.empty()) continue;
        EXPECT_EQ(helpText(entry.path.view()),
                  "Usage:\n  " + usageLine(entry) + "\n" + globalOptionsBlock);
    }
}

TEST(HelpText, NotesFollowTheUsageLine) {
    const std::string text = helpText(Topic{"run", "wait"});
    EXPECT_THAT(text, StartsWith("Usage:\n  velm run wait <run> [--wait-timeout <value>]\n\n"
                                 "  Waits until the run ends. Exit status: 0 when it ended"));
    EXPECT_THAT(text, HasSubstr(" 7 FAILED, 8\n  CANCELLED, CANCELED or STOPPED; 9 when"));
    EXPECT_THAT(text, EndsWith("lost connections.\n" + globalOptionsBlock));
    EXPECT_THAT(helpText(Topic{"pipeline", "run"}),
                StartsWith("Usage:\n  velm pipeline run <pipeline> [--wait-timeout <value>] "
                           "[--exit-status] [--follow]\n\n  With --follow, waits"));
}

TEST(HelpText, GroupListsNextWordsByUsageOrAsSubgroups) {
    EXPECT_EQ(helpText(Topic{"team"}),
              "Usage:\n  velm team <command> [options]\n\nCommands:\n"
              "  velm team create <name> --organization <value> [--slug <value>]\n"
              "  velm team list --organization <value>\n"
              "  velm team member <command>\n"
              "  velm team rename <team> <name> --organization <value>\n"
              "  velm team show <team> --organization <value>\n" +
                  globalOptionsBlock + groupFooter);
}

TEST(HelpText, NestedGroupListsItsCommands) {
    EXPECT_EQ(helpText(Topic{"team", "member"}),
              "Usage:\n  velm team member <command> [options]\n\nCommands:\n"
              "  velm team member add <team> --email <value> --organization <value>\n"
              "  velm team member list <team> --organization <value>\n"
              "  velm team member remove <team> <member> --organization <value> [--yes]\n" +
                  globalOptionsBlock + groupFooter);
}

TEST(HelpText, HelpTopicIsAnEmptyGroup) {
    EXPECT_EQ(helpText(Topic{"help"}), "Usage:\n  velm help <command> [options]\n\nCommands:\n" +
                                           globalOptionsBlock + groupFooter);
}

TEST(HelpText, GeneralUsageListsTheTopLevelWords) {
    const std::string text = generalUsage();
    EXPECT_EQ(text, helpText(Topic{}));
    EXPECT_THAT(text, StartsWith("Usage:\n  velm <command> [options]\n\nCommands:\n"
                                 "  velm access <command>\n  velm action <command>\n"));
    EXPECT_THAT(text, HasSubstr("  velm completion <bash|zsh|fish|powershell>\n"));
    EXPECT_THAT(text, HasSubstr("  velm help\n"));
    EXPECT_THAT(text, HasSubstr("  velm api <path> [--field <value>] [--header <value>] "
                                "[--input <value>] [--method <value>] [--raw-field <value>] "
                                "[--include]\n"));
    EXPECT_THAT(text, HasSubstr("  velm status [--server <value>]\n"));
    EXPECT_THAT(text, HasSubstr("  velm version\n  velm workspace <command>\n" +
                                globalOptionsBlock + groupFooter));
    EXPECT_THAT(text, EndsWith("Run 'velm <command> --help' for command-specific usage.\n"));

    int lines = 0;
    const std::string commands = text.substr(text.find("Commands:\n") + 10);
    for (std::size_t at = 0; commands.compare(at, 7, "  velm ") == 0;
         at = commands.find('\n', at) + 1) {
        ++lines;
    }
    EXPECT_EQ(lines, 26);
}

TEST(HelpText, OwnedTopicWordsGiveTheSameText) {
    const std::vector<std::string> topic{"team", "member"};
    EXPECT_EQ(helpText(std::span<const std::string>(topic)), helpText(Topic{"team", "member"}));
}

}  // namespace
}  // namespace velmora::velm::cli
