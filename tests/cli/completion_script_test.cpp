#include "cli/completion_script.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>

namespace velmora::velm::cli {
namespace {

using ::testing::ElementsAre;

// The word list the scripts embed, cut out of the fish script, which quotes it as a whole.
std::vector<std::string> candidateWords() {
    const std::string script = completionScript("fish");
    const std::size_t open = script.find('\'');
    const std::size_t close = script.rfind('\'');
    std::istringstream words(script.substr(open + 1, close - open - 1));
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

TEST(CompletionScript, OffersTheSortedWordsAndOptionNames) {
    const std::vector<std::string> words = candidateWords();
    ASSERT_EQ(words.size(), 139U);
    EXPECT_THAT(std::vector(words.begin(), words.begin() + 3),
                ElementsAre("--agent", "--apply", "--branch"));
    EXPECT_THAT(std::vector(words.end() - 5, words.end()),
                ElementsAre("variable-group", "version", "wait", "whoami", "workspace"));
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
    for (const char* expected : {"--help", "--quiet", "--no-color", "--output", "--timeout",
                                 "--password-stdin", "--keyring", "member", "attach-secret-group",
                                 "--exit-status", "--wait-timeout", "wait"}) {
        EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
    }
    for (const char* absent : {"-h", "--version", "<team>", "team-member", "bash|zsh|fish"}) {
        EXPECT_EQ(std::find(words.begin(), words.end(), absent), words.end()) << absent;
    }
}

TEST(CompletionScript, WrapsTheWordsForEachShell) {
    const std::vector<std::string> wordList = candidateWords();
    std::string words;
    for (const std::string& word : wordList) {
        words += (words.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(completionScript("bash"),
              "_velm_complete() {\n  local current=\"${COMP_WORDS[COMP_CWORD]}\"\n"
              "  COMPREPLY=( $(compgen -W '" +
                  words + "' -- \"$current\") )\n}\ncomplete -F _velm_complete velm\n");
    EXPECT_EQ(completionScript("zsh"),
              "#compdef velm\n_velm() {\n  local -a candidates\n"
              "  candidates=(" +
                  words + ")\n  compadd -- $candidates\n}\ncompdef _velm velm\n");
    EXPECT_EQ(completionScript("fish"), "complete -c velm -f -a '" + words + "'\n");
}

TEST(CompletionScript, RejectsOtherShells) {
    for (const char* shell : {"Bash", "powershell", "", "bash "}) {
        try {
            completionScript(shell);
            ADD_FAILURE() << "accepted " << shell;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "completion shell must be bash, zsh, or fish");
        }
    }
}

TEST(CompletionFile, IsTheScriptForBashAndFish) {
    EXPECT_EQ(completionFile("bash"), completionScript("bash"));
    EXPECT_EQ(completionFile("fish"), completionScript("fish"));
    EXPECT_THROW(completionFile("Zsh"), std::invalid_argument);
}

// zsh autoloads the installed file as the body of _velm: the first call must complete too.
TEST(CompletionFile, CompletesWhenAutoloadedByZsh) {
    const std::string script = completionScript("zsh");
    const std::string file = completionFile("zsh");
    const std::string function = script.substr(0, script.find("compdef _velm velm\n"));
    EXPECT_EQ(file.substr(0, function.size()), function);
    EXPECT_EQ(file.substr(function.size()),
              "if [[ \"${funcstack[1]}\" == _velm ]]; then\n  _velm \"$@\"\nelse\n"
              "  compdef _velm velm\nfi\n");
}

}  // namespace
}  // namespace velmora::velm::cli
