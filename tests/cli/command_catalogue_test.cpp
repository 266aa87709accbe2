#include "cli/command_lookup.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/command_line.hpp"
#include "cli/help_text.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::velm::cli {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> namesOf(const auto& names) {
    return {names.begin(), names.end()};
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

TEST(CommandCatalogue, EveryPathLooksUpItsOwnEntry) {
    for (const CommandSpec& entry : commandCatalogue) {
        EXPECT_EQ(findExact(entry.path.view()), &entry) << joinWords(entry.path.view());
        EXPECT_EQ(findLongestPrefix(entry.path.view()), &entry) << joinWords(entry.path.view());
    }
}

TEST(CommandCatalogue, FlagNamesAreExactlyTheFlags) {
    std::set<std::string_view> flags(globalOptions.flags.begin(), globalOptions.flags.end());
    std::set<std::string_view> valueOptions(globalOptions.valueOptions.begin(),
                                            globalOptions.valueOptions.end());
    for (const CommandSpec& entry : commandCatalogue) {
        flags.insert(entry.flags.begin(), entry.flags.end());
        valueOptions.insert(entry.valueOptions.begin(), entry.valueOptions.end());
    }
    for (std::string_view flag : flags) {
        EXPECT_TRUE(isFlagName(flag)) << flag;
    }
    for (std::string_view option : valueOptions) {
        EXPECT_FALSE(isFlagName(option)) << option;
    }
    EXPECT_TRUE(isFlagName("help"));
    EXPECT_FALSE(isFlagName("Yes"));
}

TEST(CommandCatalogue, CommandsNeedingAnyOptionRefuseNone) {
    for (const CommandSpec& entry : commandCatalogue) {
        if (!entry.requiresAnyOption) {
            continue;
        }
        SCOPED_TRACE(joinWords(entry.path.view()));
        std::vector<std::string_view> arguments(entry.path.begin(), entry.path.end());
        arguments.insert(arguments.end(), entry.operands.size(), "x");
        EXPECT_THROW(parseCommandLine(arguments), std::invalid_argument);
    }
}

// Help on a command's first word lists it, so every command can be found from "velm help".
TEST(CommandCatalogue, EveryCommandIsListedUnderItsFirstWord) {
    for (const CommandSpec& entry : commandCatalogue) {
        SCOPED_TRACE(joinWords(entry.path.view()));
        const std::vector<std::string_view> topic{entry.path[0]};
        EXPECT_EQ(parseCommandLine(std::vector<std::string_view>{"help", entry.path[0]}).id,
                  CommandId::Help);
        const auto listed = entry.path.view().first(std::min<std::size_t>(entry.path.size(), 2));
        EXPECT_THAT(helpText(topic), ::testing::HasSubstr("velm " + joinWords(listed)));
    }
}

TEST(CommandCatalogue, OptionSetsAreListedInBytewiseOrder) {
    const CommandSpec& projectUpdate = commandSpecOf(CommandId::ProjectUpdate);
    EXPECT_THAT(namesOf(projectUpdate.valueOptions),
                ElementsAre("description", "name", "pr-validation-pipeline",
                            "require-orvik-findings-resolved", "require-pull-request"));
    EXPECT_THAT(namesOf(commandSpecOf(CommandId::RegistryCleanup).flags),
                ElementsAre("apply", "yes"));
    EXPECT_THAT(namesOf(globalOptions.valueOptions),
                ElementsAre("jq", "output", "profile", "timeout", "workspace"));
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
    const auto count = static_cast<int>(commandCatalogue.size());
    for (int id = 0; id < count; ++id) {
        EXPECT_EQ(static_cast<int>(commandSpecOf(static_cast<CommandId>(id)).id), id);
    }
    EXPECT_THROW(commandSpecOf(static_cast<CommandId>(count)), std::logic_error);
}

TEST(CatalogueLookup, JoinWordsUsesSingleSpaces) {
    const std::vector<std::string_view> words{"team", "", "add"};
    EXPECT_EQ(joinWords(words), "team  add");
    EXPECT_EQ(joinWords({}), "");
}

}  // namespace
}  // namespace velmora::velm::cli
