#include "cli/completion_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::velm::cli {
namespace {

struct UnquoteCase {
    const char* typed;
    CompletionShell shell;
    const char* plain;
};

TEST(CompletionWords, RemovesEachShellsQuoting) {
    const std::vector<UnquoteCase> cases = {
        {"plain", CompletionShell::Bash, "plain"},
        {"'my project'", CompletionShell::Bash, "my project"},
        {"\"my \\\"best\\\" $x\"", CompletionShell::Bash, "my \"best\" $x"},
        {"my\\ project", CompletionShell::Bash, "my project"},
        {"'it'\\''s'", CompletionShell::Zsh, "it's"},
        {"\"unbalanced", CompletionShell::Bash, "unbalanced"},
        {"'open quote", CompletionShell::Fish, "open quote"},
        {"trailing\\", CompletionShell::Bash, "trailing\\"},
        {"'it''s'", CompletionShell::PowerShell, "it's"},
        {"\"a`\"b\"", CompletionShell::PowerShell, "a\"b"},
        {"C:\\Users\\me", CompletionShell::PowerShell, "C:\\Users\\me"},
        {"'open", CompletionShell::PowerShell, "open"},
    };
    for (const UnquoteCase& test : cases) {
        EXPECT_EQ(unquoteWord(test.typed, test.shell), test.plain) << test.typed;
    }
}

TEST(CompletionWords, JoinsWhatBashCutAtEqualsAndColon) {
    const std::vector<std::string_view> words = {"run", "list", "--output", "=", "js"};
    const TypedLine line = readTypedLine(words, CompletionShell::Bash);
    EXPECT_EQ(line.before, (std::vector<std::string>{"run", "list"}));
    EXPECT_EQ(line.current, "--output=js");
    EXPECT_EQ(line.kept, "--output=");

    const std::vector<std::string_view> open = {"--output", "="};
    const TypedLine afterEquals = readTypedLine(open, CompletionShell::Bash);
    EXPECT_EQ(afterEquals.current, "--output=");
    EXPECT_EQ(afterEquals.kept, "--output=");

    const std::vector<std::string_view> whole = {"--output=js"};
    EXPECT_EQ(readTypedLine(whole, CompletionShell::Zsh).kept, "");
}

TEST(CompletionWords, NoWordsMeansAnEmptyWordAtTheCursor) {
    const TypedLine line = readTypedLine({}, CompletionShell::Fish);
    EXPECT_TRUE(line.before.empty());
    EXPECT_EQ(line.current, "");
}

TEST(CompletionWords, KnowsTheFourShells) {
    EXPECT_EQ(completionShellNamed("powershell"), CompletionShell::PowerShell);
    EXPECT_EQ(completionShellNamed("bash"), CompletionShell::Bash);
    EXPECT_FALSE(completionShellNamed("Bash"));
    EXPECT_FALSE(completionShellNamed("refresh"));
}

}  // namespace
}  // namespace velmora::velm::cli
