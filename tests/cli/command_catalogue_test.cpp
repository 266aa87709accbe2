#include "cli/command_catalogue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/command_line.hpp"

#include <set>
#include <string>
#include <vector>

namespace velmora::velm::cli {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> namesOf(const auto& names) {
    return {names.begin(), names.end()};
}

TEST(CommandCatalogue, HoldsEveryIdentifierOnce) {
    ASSERT_EQ(commandCatalogue.size(), commandCount);
    std::set<int> ids;
    for (const CommandSpec& entry : commandCatalogue) {
        ids.insert(static_cast<int>(entry.id));
    }
    EXPECT_EQ(ids.size(), commandCount);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), static_cast<int>(commandCount) - 1);
}

// Every entry can be typed: its path, one word per operand and its required options parse to it.
TEST(CommandCatalogue, EveryIdentifierIsReachableFromTheCommandLine) {
    for (const CommandSpec& entry : commandCatalogue) {
        SCOPED_TRACE(joinWords(entry.path.view()));
        std::vector<std::string_view> arguments(entry.path.begin(), entry.path.end());
        for (std::size_t index = 0; index < entry.operands.size(); ++index) {
            arguments.push_back(entry.id == CommandId::Completion ? "bash" : "x");
        }
        std::vector<std::string> options;
        for (std::string_view name : entry.requiredOptions) {
            options.push_back("--" + std::string(name));
        }
        if (entry.requiresAnyOption && options.empty()) {
            options.push_back("--" + std::string(*entry.valueOptions.begin()));
        }
        for (const std::string& option : options) {
            arguments.push_back(option);
            arguments.push_back("x");
        }
        EXPECT_EQ(parseCommandLine(arguments).id, entry.id);
    }
}

TEST(CommandCatalogue, PathLengthsAreOneToThreeWords) {
    for (const CommandSpec& entry : commandCatalogue) {
        EXPECT_GE(entry.path.size(), 1U);
        EXPECT_LE(entry.path.size(), 3U);
    }
}

TEST(CommandCatalogue, NoPathIsAPrefixOfAnother) {
    for (const CommandSpec& entry : commandCatalogue) {
        const CommandSpec* match = findLongestPrefix(entry.path.view());
        EXPECT_EQ(match, &entry) << joinWords(entry.path.view());
        int startingWithPath = 0;
        for (const CommandSpec& other : commandCatalogue) {
            const auto otherPath = other.path.view();
            if (otherPath.size() >= entry.path.size() &&
                std::equal(entry.path.begin(), entry.path.end(), otherPath.begin())) {
                ++startingWithPath;
            }
        }
        EXPECT_EQ(startingWithPath, 1) << joinWords(entry.path.view());
    }
}

TEST(CommandCatalogue, OptionSetsAreSortedAndRequiredOptionsTakeValues) {
    for (const CommandSpec& entry : commandCatalogue) {
        SCOPED_TRACE(joinWords(entry.path.view()));
        EXPECT_TRUE(std::is_sorted(entry.valueOptions.begin(), entry.valueOptions.end()));
        EXPECT_TRUE(std::is_sorted(entry.flags.begin(), entry.flags.end()));
        for (std::string_view name : entry.requiredOptions) {
            EXPECT_TRUE(entry.valueOptions.contains(name)) << name;
        }
    }
}

TEST(CommandCatalogue, FlagUnionIsTheFixedFlagListAndNeverAValueOption) {
    std::set<std::string_view> flags;
    std::set<std::string_view> valueOptions;
    for (const CommandSpec& entry : commandCatalogue) {
        flags.insert(entry.flags.begin(), entry.flags.end());
        valueOptions.insert(entry.valueOptions.begin(), entry.valueOptions.end());
    }
    EXPECT_THAT(flags, ElementsAre("apply", "clear-agent", "follow", "git", "password-stdin", "pr",
                                   "stdin", "yes"));
    for (std::string_view flag : flags) {
        EXPECT_FALSE(valueOptions.contains(flag)) << flag;
        EXPECT_TRUE(isFlagName(flag)) << flag;
    }
    EXPECT_TRUE(isFlagName("help"));
    EXPECT_TRUE(isFlagName("quiet"));
    EXPECT_TRUE(isFlagName("no-color"));
    EXPECT_FALSE(isFlagName("version"));
    EXPECT_FALSE(isFlagName("email"));
    EXPECT_FALSE(isFlagName("Yes"));
}

TEST(CommandCatalogue, OnlyTwoCommandsRequireAnyOption) {
    std::vector<CommandId> ids;
    for (const CommandSpec& entry : commandCatalogue) {
        if (entry.requiresAnyOption) ids.push_back(entry.id);
    }
    EXPECT_THAT(ids, ElementsAre(CommandId::RegistryUpdate, CommandId::PipelineConfigure));
}

TEST(CommandCatalogue, TopLevelWordsAreTheHelpTopics) {
    std::set<std::string_view> firstWords;
    for (const CommandSpec& entry : commandCatalogue) {
        firstWords.insert(entry.path[0]);
    }
    EXPECT_THAT(firstWords,
                ElementsAre("access", "action", "agent", "auth", "completion", "dashboard", "grant",
                            "help", "organization", "pipeline", "pr", "profile", "project",
                            "registry", "repository", "role", "run", "secret-group", "status",
                            "target", "team", "update", "variable-group", "version", "workspace"));
}

TEST(CommandCatalogue, OptionSetsAreListedInBytewiseOrder) {
    const CommandSpec& projectUpdate = commandSpecOf(CommandId::ProjectUpdate);
    EXPECT_THAT(namesOf(projectUpdate.valueOptions),
                ElementsAre("description", "name", "pr-validation-pipeline",
                            "require-orvik-findings-resolved", "require-pull-request"));
    EXPECT_THAT(namesOf(commandSpecOf(CommandId::RegistryCleanup).flags),
                ElementsAre("apply", "yes"));
    EXPECT_THAT(namesOf(globalOptions.valueOptions),
                ElementsAre("output", "profile", "timeout", "workspace"));
    EXPECT_THAT(namesOf(globalOptions.flags), ElementsAre("no-color", "quiet"));
}

TEST(CommandCatalogue, EntriesCarryTheirOperandsAndOptions) {
    const CommandSpec& remove = commandSpecOf(CommandId::TeamMemberRemove);
    EXPECT_THAT(namesOf(remove.path), ElementsAre("team", "member", "remove"));
    EXPECT_THAT(namesOf(remove.operands), ElementsAre("team", "member"));
    EXPECT_THAT(namesOf(remove.requiredOptions), ElementsAre("organization"));
    EXPECT_THAT(namesOf(remove.flags), ElementsAre("yes"));

    const CommandSpec& targetCreate = commandSpecOf(CommandId::TargetCreate);
    EXPECT_THAT(namesOf(targetCreate.valueOptions),
                ElementsAre("agent", "config", "kind", "reference", "strategy"));
    EXPECT_THAT(namesOf(targetCreate.requiredOptions),
                ElementsAre("config", "kind", "reference", "strategy"));
}

struct LookupCase {
    const char* name;
    std::vector<std::string_view> words;
    std::optional<CommandId> exact;
    std::optional<CommandId> longestPrefix;
    bool anyPathStartsWith;
};

class CatalogueLookup : public ::testing::TestWithParam<LookupCase> {};

std::optional<CommandId> idOf(const CommandSpec* entry) {
    return entry == nullptr ? std::nullopt : std::optional(entry->id);
}

TEST_P(CatalogueLookup, FindsEntries) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(idOf(findExact(c.words)), c.exact);
    EXPECT_EQ(idOf(findLongestPrefix(c.words)), c.longestPrefix);
    EXPECT_EQ(hasPathStartingWith(c.words), c.anyPathStartsWith);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueLookup,
    ::testing::Values(
        LookupCase{"CommandWithOperand",
                   {"team", "member", "add", "ops"},
                   std::nullopt,
                   CommandId::TeamMemberAdd,
                   false},
        LookupCase{"ExactThreeWords",
                   {"team", "member", "add"},
                   CommandId::TeamMemberAdd,
                   CommandId::TeamMemberAdd,
                   true},
        LookupCase{
            "GroupOfThreeWordCommands", {"team", "member"}, std::nullopt, std::nullopt, true},
        LookupCase{"GroupWord", {"auth"}, std::nullopt, std::nullopt, true},
        LookupCase{"CaseSensitive", {"Auth"}, std::nullopt, std::nullopt, false},
        LookupCase{"Help", {"help"}, CommandId::Help, CommandId::Help, true},
        LookupCase{"HelpWithTopic", {"help", "auth"}, std::nullopt, CommandId::Help, false},
        LookupCase{"Empty", {}, std::nullopt, std::nullopt, true},
        LookupCase{"EmptyWord", {""}, std::nullopt, std::nullopt, false},
        LookupCase{"UnknownSecondWord", {"auth", "nope"}, std::nullopt, std::nullopt, false},
        LookupCase{"TableOrderOutOfNumbering",
                   {"registry", "update", "app"},
                   std::nullopt,
                   CommandId::RegistryUpdate,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogueLookup, CommandSpecOfFindsEveryIdentifier) {
    for (int id = 0; id < static_cast<int>(commandCount); ++id) {
        EXPECT_EQ(static_cast<int>(commandSpecOf(static_cast<CommandId>(id)).id), id);
    }
    EXPECT_THROW(commandSpecOf(static_cast<CommandId>(commandCount)), std::logic_error);
}

TEST(CatalogueLookup, JoinWordsUsesSingleSpaces) {
    const std::vector<std::string_view> words{"team", "", "add"};
    EXPECT_EQ(joinWords(words), "team  add");
    EXPECT_EQ(joinWords({}), "");
}

}  // namespace
}  // namespace velmora::velm::cli
