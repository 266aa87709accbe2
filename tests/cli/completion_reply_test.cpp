/*
 * Checks the text sent back to each shell and the hidden __complete command that produces it.
 * formatReply turns a CompletionAnswer into a first line of words or files followed by entries,
 * quoted for the shell and for the quote the user has left open. readCompletionRequest,
 * answerCompletion and refreshArguments are then run on whole argument lists, including malformed
 * ones, which must still get a reply the shell script can read.
 */
#include "cli/completion_reply.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/completion_command.hpp"

namespace velmora::velm::cli {
namespace {

TypedLine lineEndingIn(std::string_view typed, CompletionShell shell) {
    const std::vector<std::string_view> words = {"project", "show", typed};
    return readTypedLine(words, shell);
}

// The names bring a space, a single quote with a dollar sign, and a colon beside a non-ASCII
// letter; some have no description, so the separator before it must disappear too.
const CompletionAnswer kAwkwardNames{
    .files = false,
    .candidates = {{"my project", "id-1"}, {"it's $HOME", ""}, {"ü:x", "d:e"}, {"plain", ""}}};

struct ReplyCase {
    const char* name;
    CompletionShell shell;
    const char* typed;
    const char* reply;
};

TEST(CompletionReply, WritesEachShellsForm) {
    // Bash gets no descriptions, and its escaping depends on the opening quote: a dollar sign is
    // escaped bare or in double quotes but not in single quotes. Zsh escapes a colon in the name,
    // not in the description. PowerShell gets three fields, the text to insert, the name and the
    // description, with the name repeated when the description is empty.
    const std::vector<ReplyCase> cases = {
        {"bash escapes special characters", CompletionShell::Bash, "",
         "words\nmy\\ project\nit\\'s\\ \\$HOME\nü:x\nplain\n"},
        {"bash leaves the text alone inside an opened quote but the quote", CompletionShell::Bash,
         "'", "words\nmy project\nit'\\''s $HOME\nü:x\nplain\n"},
        {"bash escapes what a double quote does not keep", CompletionShell::Bash, "\"",
         "words\nmy project\nit's \\$HOME\nü:x\nplain\n"},
        {"zsh escapes the colon of _describe", CompletionShell::Zsh, "",
         "words\nmy project:id-1\nit's $HOME\nü\\:x:d:e\nplain\n"},
        {"fish puts the description after a tab", CompletionShell::Fish, "",
         "words\nmy project\tid-1\nit's $HOME\nü:x\td:e\nplain\n"},
        {"PowerShell quotes what it must", CompletionShell::PowerShell, "",
         "words\n'my project'\tmy project\tid-1\n'it''s $HOME'\tit's $HOME\tit's $HOME\n"
         "ü:x\tü:x\td:e\nplain\tplain\tplain\n"},
    };
    for (const ReplyCase& test : cases) {
        EXPECT_EQ(formatReply(kAwkwardNames, lineEndingIn(test.typed, test.shell), test.shell),
                  test.reply)
            << test.name;
    }
}

TEST(CompletionReply, BashReplacesOnlyWhatFollowsTheEquals) {
    // Bash splits words at the equals sign, so --output=j arrives as three words and the shell
    // will replace just the j. The reply must drop --output= or it would be inserted twice.
    const std::vector<std::string_view> words = {"--output", "=", "j"};
    const TypedLine line = readTypedLine(words, CompletionShell::Bash);
    const CompletionAnswer answer{.files = false, .candidates = {{"--output=json", ""}}};
    EXPECT_EQ(formatReply(answer, line, CompletionShell::Bash), "words\njson\n");
}

// Readline keeps what precedes the quote left open and the "=" bash cut the word at.
TEST(CompletionReply, BashReplacesOnlyWhatFollowsAnOpenQuote) {
    // The word reads as my $ once unquoted. Bash keeps everything up to the open quote, so the
    // reply starts at $x and writes the inner quote as '\'' to stay valid.
    const std::vector<std::string_view> inWord = {"my\\ '$"};
    const CompletionAnswer name{.files = false, .candidates = {{"my $x's", ""}}};
    EXPECT_EQ(
        formatReply(name, readTypedLine(inWord, CompletionShell::Bash), CompletionShell::Bash),
        "words\n$x'\\''s\n");
    // Here both cuts apply: --profile= is dropped, and inside the double quote the dollar sign is
    // escaped while the single quote is not.
    const std::vector<std::string_view> afterEquals = {"--profile", "=", "\"o"};
    const CompletionAnswer profile{.files = false, .candidates = {{"--profile=o'$b", ""}}};
    EXPECT_EQ(formatReply(profile, readTypedLine(afterEquals, CompletionShell::Bash),
                          CompletionShell::Bash),
              "words\no'\\$b\n");
}

TEST(CompletionReply, LeavesOutWhatALineCannotCarry) {
    // Newlines separate entries and tabs separate fields, so a candidate containing either is
    // dropped whole, even when the tab is in the description. An empty name is dropped too.
    const CompletionAnswer answer{
        .files = false,
        .candidates = {
            {"two\nlines", ""}, {"tab\there", ""}, {"", ""}, {"ok", "a\tb"}, {"fine", ""}}};
    EXPECT_EQ(formatReply(answer, lineEndingIn("", CompletionShell::Fish), CompletionShell::Fish),
              "words\nfine\n");
}

TEST(CompletionReply, AsksForFiles) {
    const CompletionAnswer answer{.files = true, .candidates = {}};
    EXPECT_EQ(formatReply(answer, lineEndingIn("", CompletionShell::Zsh), CompletionShell::Zsh),
              "files\n");
    // Fish also gets the typed word with its quoting removed, here the open quote and the
    // backslash.
    EXPECT_EQ(formatReply(answer, lineEndingIn("'my f\\'s", CompletionShell::Fish),
                          CompletionShell::Fish),
              "files\nmy f's\n");
}

std::optional<CompletionRequest> requestOf(std::vector<std::string_view> arguments) {
    return readCompletionRequest(arguments);
}

TEST(CompletionCommand, AnswersAnyWordsWithoutFailing) {
    const NameSource none = [](CandidateKind, const NameScope&) {
        return std::vector<CompletionCandidate>{};
    };
    // An unbalanced quote, extra dashes, bytes that are not UTF-8 and an empty word list must
    // still produce a reply with a valid first line.
    for (const auto& words : std::vector<std::vector<std::string_view>>{
             {"__complete", "bash", "--", "\"unbalanced"},
             {"__complete", "bash", "--", "--", "--"},
             {"__complete", "zsh", "--", "--output=value=more", "--opt:value", "'"},
             {"__complete", "fish", "--", "\xff\xfe", "--=", "-"},
             {"__complete", "powershell", "--"},
         }) {
        const std::string reply = answerCompletion(requestOf(words), none);
        EXPECT_TRUE(reply.starts_with("words\n") || reply.starts_with("files\n")) << words[3];
    }
}

TEST(CompletionCommand, AMalformedCallGetsTheEmptyAnswer) {
    // In turn: no shell, no separator, an unsupported shell, and words without the separator
    // before them.
    for (const auto& words : std::vector<std::vector<std::string_view>>{
             {"__complete"},
             {"__complete", "bash"},
             {"__complete", "tcsh", "--", "run"},
             {"__complete", "bash", "run", "logs"},
         }) {
        EXPECT_EQ(answerCompletion(requestOf(words), nullptr), "words\n");
    }
}

TEST(CompletionCommand, ARefreshAnswersNothingAndRepeatsTheLine) {
    const auto request = requestOf({"__complete", "refresh", "--", "run", "logs", "ab"});
    ASSERT_TRUE(request);
    // The missing shell marks a refresh, and its reply is an empty string, unlike the words line a
    // malformed call gets.
    EXPECT_FALSE(request->shell);
    EXPECT_EQ(answerCompletion(request, nullptr), "");
    // The open quote is removed when the line is repeated: 'ab goes on as ab, and refresh takes
    // the place of the shell name.
    const auto bash = requestOf({"__complete", "bash", "--", "run", "logs", "'ab"});
    EXPECT_EQ(refreshArguments(*bash),
              (std::vector<std::string>{"__complete", "refresh", "--", "run", "logs", "ab"}));
}

}  // namespace
}  // namespace velmora::velm::cli
