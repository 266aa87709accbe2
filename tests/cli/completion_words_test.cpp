/*
 * Checks how the words of a half-typed command line are turned into plain text for completion.
 * unquoteWord and readPosixWord handle one word, while readTypedLine and readPlainLine take the
 * whole list and split it into the words before the cursor and the current one, which is the last.
 * The shell chosen decides the quoting rules and whether pieces have to be joined again.
 * Unfinished quoting is normal input here, because the user is still typing.
 */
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
    // The same typed text reads differently from shell to shell. 'it\'s' gives it\s in bash, where
    // a backslash is literal inside single quotes and the next quote closes them, but it's in
    // fish, where \' is an escape there. In PowerShell the backslash is an ordinary character, so
    // C:\Users\me stays whole, and a doubled single quote stands for one. A quote left open is
    // dropped, and a lone backslash at the end is kept.
    const std::vector<UnquoteCase> cases = {
        {"plain", CompletionShell::Bash, "plain"},
        {"'my project'", CompletionShell::Bash, "my project"},
        {"\"my \\\"best\\\" $x\"", CompletionShell::Bash, "my \"best\" $x"},
        {"my\\ project", CompletionShell::Bash, "my project"},
        {"'it'\\''s'", CompletionShell::Zsh, "it's"},
        {"\"unbalanced", CompletionShell::Bash, "unbalanced"},
        {"'open quote", CompletionShell::Fish, "open quote"},
        {"'it\\'s'", CompletionShell::Fish, "it's"},
        {"'a\\\\b\\c'", CompletionShell::Fish, "a\\b\\c"},
        {"\"a\\'b\\$c\"", CompletionShell::Fish, "a\\'b$c"},
        {"o\\'brien", CompletionShell::Fish, "o'brien"},
        {"'it\\'s'", CompletionShell::Bash, "it\\s"},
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

struct EarlierWordsCase {
    const char* name;
    CompletionShell shell;
    // The last entry of words is expected in current and the ones ahead of it in before. The views
    // point at string literals, so they stay valid for the whole test.
    std::vector<std::string_view> words;
    std::vector<std::string> before;
    const char* current;
};

// Each script hands the words over in its shell's form: bash and zsh as typed, fish with the
// earlier words unquoted already and the word under the cursor as typed.
TEST(CompletionWords, ReadsEarlierWordsInTheFormEachShellPasses) {
    const std::vector<EarlierWordsCase> cases = {
        {"bash, a quote in a quoted name",
         CompletionShell::Bash,
         {"--profile", "\"o'brien\"", "run", "'my"},
         {"--profile", "o'brien", "run"},
         "my"},
        {"zsh, a space, a backslash and $",
         CompletionShell::Zsh,
         {"--profile", "my\\ team", "--workspace", "'$HOME'", "\"ü"},
         {"--profile", "my team", "--workspace", "$HOME"},
         "ü"},
        {"fish, earlier words already plain",
         CompletionShell::Fish,
         {"--profile", "o'brien", "--workspace", "a\\b \"c\"", "'it\\'s"},
         {"--profile", "o'brien", "--workspace", "a\\b \"c\""},
         "it's"},
        {"PowerShell, every word as typed",
         CompletionShell::PowerShell,
         {"--profile", "'o''brien'", "\"my team"},
         {"--profile", "o'brien"},
         "my team"},
    };
    for (const EarlierWordsCase& test : cases) {
        const TypedLine line = readTypedLine(test.words, test.shell);
        EXPECT_EQ(line.before, test.before) << test.name;
        EXPECT_EQ(line.current, test.current) << test.name;
    }
}

TEST(CompletionWords, ARefreshTakesEveryWordAsItStands) {
    // Neither the quote inside o'brien nor the one that opens "x is removed: unlike readTypedLine,
    // this path does no unquoting at all.
    const std::vector<std::string_view> words = {"--profile", "o'brien", "\"x"};
    const TypedLine line = readPlainLine(words);
    EXPECT_EQ(line.before, (std::vector<std::string>{"--profile", "o'brien"}));
    EXPECT_EQ(line.current, "\"x");
    EXPECT_TRUE(readPlainLine({}).current.empty());
}

TEST(CompletionWords, FindsTheQuoteLeftOpen) {
    const PosixWord open = readPosixWord("a\\ b'c d");
    EXPECT_EQ(open.plain, "a bc d");
    EXPECT_EQ(open.openQuote, '\'');
    EXPECT_EQ(open.plainBeforeQuote, "a b");
    const PosixWord closed = readPosixWord("\"a b\"c");
    // A quote that was closed again leaves no trace: openQuote is 0 and plainBeforeQuote stays
    // empty, although part of the word was quoted.
    EXPECT_EQ(closed.openQuote, 0);
    EXPECT_EQ(closed.plainBeforeQuote, "");
}

TEST(CompletionWords, JoinsWhatBashCutAtEqualsAndColon) {
    // Bash splits words at "=", so one option arrives as three words. They are joined back into
    // --output=js, and kept records the part up to and including the "=".
    const std::vector<std::string_view> words = {"run", "list", "--output", "=", "js"};
    const TypedLine line = readTypedLine(words, CompletionShell::Bash);
    EXPECT_EQ(line.before, (std::vector<std::string>{"run", "list"}));
    EXPECT_EQ(line.current, "--output=js");
    EXPECT_EQ(line.kept, "--output=");

    // With the cursor right after "=", there is no value yet, so current and kept are the same
    // text.
    const std::vector<std::string_view> open = {"--output", "="};
    const TypedLine afterEquals = readTypedLine(open, CompletionShell::Bash);
    EXPECT_EQ(afterEquals.current, "--output=");
    EXPECT_EQ(afterEquals.kept, "--output=");

    // Zsh passes the option as a single word, so there is nothing to join and kept is empty.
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
    // The result can be empty, which tells an unknown name from a shell. The lookup is
    // case-sensitive.
    EXPECT_FALSE(completionShellNamed("Bash"));
    EXPECT_FALSE(completionShellNamed("refresh"));
}

}  // namespace
}  // namespace velmora::velm::cli
