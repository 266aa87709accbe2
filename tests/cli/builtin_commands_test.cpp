#include "cli/builtin_commands.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.hpp"
#include "cli/completion_script.hpp"
#include "cli/help_text.hpp"

namespace velmora::velm::cli {
namespace {

ParsedCommand parse(std::vector<std::string_view> arguments) {
    return parseCommandLine(arguments);
}

TEST(BuiltinCommands, OnlyHelpVersionAndCompletionAreBuiltIn) {
    for (const CommandSpec& entry : commandCatalogue) {
        const bool expected = entry.id == CommandId::Help || entry.id == CommandId::Version ||
                              entry.id == CommandId::Completion;
        EXPECT_EQ(isBuiltinCommand(entry.id), expected) << joinWords(entry.path.view());
    }
}

TEST(BuiltinCommands, VersionPrintsTheProgramVersion) {
    for (const auto& arguments :
         {std::vector<std::string_view>{"version"}, std::vector<std::string_view>{"--version"}}) {
        std::ostringstream out;
        EXPECT_EQ(runBuiltinCommand(parse(arguments), out, "1.2.3"), 0);
        EXPECT_EQ(out.str(), "velm 1.2.3\n");
    }
}

TEST(BuiltinCommands, HelpPrintsTheTopicHelp) {
    std::ostringstream out;
    EXPECT_EQ(runBuiltinCommand(parse({"team", "member", "--help"}), out, "0"), 0);
    EXPECT_EQ(out.str(), helpText(std::vector<std::string_view>{"team", "member"}));

    std::ostringstream general;
    EXPECT_EQ(runBuiltinCommand(parse({}), general, "0"), 0);
    EXPECT_EQ(general.str(), generalUsage());
}

TEST(BuiltinCommands, CompletionPrintsTheScript) {
    std::ostringstream out;
    EXPECT_EQ(runBuiltinCommand(parse({"completion", "zsh"}), out, "0"), 0);
    EXPECT_EQ(out.str(), completionScript("zsh"));
}

TEST(BuiltinCommands, UnknownShellFailsBeforeWriting) {
    std::ostringstream out;
    EXPECT_THROW(runBuiltinCommand(parse({"completion", "Bash"}), out, "0"), std::invalid_argument);
    EXPECT_EQ(out.str(), "");
}

TEST(BuiltinCommands, OtherCommandsAreNotAnswered) {
    std::ostringstream out;
    EXPECT_THROW(runBuiltinCommand(parse({"auth", "whoami"}), out, "0"), std::logic_error);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace velmora::velm::cli
