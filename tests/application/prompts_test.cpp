/*
 * Checks the helpers that turn options and typed input into command values: prompts,
 * confirmations, option parsing and reading the rest of the input. String streams take the place
 * of the terminal, and several tests reuse one stream across calls so that what is left in it
 * proves whether an earlier call read anything. Errors are checked for both type and text through
 * messageOf.
 */
#include "application/prompts.hpp"

#include <array>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace velmora::velm::application {
namespace {

// The expected type is named by the caller and the callable is deduced. Another exception type
// yields a marked text and a normal return yields "no error", so neither can pass for the expected
// message. Subclasses of the named type are accepted as well.
template <typename Error, typename Call>
std::string messageOf(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("wrong error type: ") + error.what();
    }
    return "no error";
}

TEST(PromptLine, WritesThePromptAndKeepsACarriageReturn) {
    std::istringstream in("first\r\nsecond");
    std::ostringstream err;
    // Lines end at the line feed alone, so the carriage return stays in the answer. The last line
    // counts even without a line feed, and a further read fails.
    EXPECT_EQ(promptLine(in, err, "Name: "), "first\r");
    EXPECT_EQ(promptLine(in, err, "Email: "), "second");
    EXPECT_EQ(err.str(), "Name: Email: ");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { promptLine(in, err, "Handle: "); }),
              "cannot read command input");
}

TEST(AskYesNo, OnlyFourAnswersConfirm) {
    struct Case {
        const char* answer;
        bool yes;
    };
    // Answers are compared whole, without trimming. That is why "y " and "yes" followed by a
    // carriage return both count as no, while "YES" is accepted even when the input ends without a
    // line feed.
    const Case cases[] = {{"y\n", true},      {"Y\n", true},   {"yes\n", true}, {"YES", true},
                          {"Yes\n", false},   {"\n", false},   {"n\n", false},  {"y \n", false},
                          {"yes\r\n", false}, {"yEs\n", false}};
    for (const auto& c : cases) {
        std::istringstream in(c.answer);
        std::ostringstream err;
        EXPECT_EQ(askYesNo(in, err, "Delete profile 'ci'?"), c.yes) << c.answer;
        EXPECT_EQ(err.str(), "Delete profile 'ci'? [y/N] ");
    }
}

TEST(ConfirmDestructive, YesFlagSkipsTheQuestionAndJsonNeedsIt) {
    application::ParsedCommand command;
    std::istringstream in("y\n");
    std::ostringstream err;

    command.outputFormat = OutputFormat::Json;
    EXPECT_EQ(
        messageOf<std::invalid_argument>([&] { confirmDestructive(command, in, err, "Go?"); }),
        "--yes is required for destructive commands with --output json");
    // The flag lifts the JSON refusal and answers by itself; nothing is asked and the "y" stays
    // unread.
    command.flags.insert("yes");
    EXPECT_TRUE(confirmDestructive(command, in, err, "Go?"));
    EXPECT_EQ(err.str(), "");

    // Resetting the command drops the flag and the JSON format but leaves the stream alone, so the
    // "y" is consumed now. The call after that finds the input exhausted.
    command = {};
    EXPECT_TRUE(confirmDestructive(command, in, err, "Go?"));
    EXPECT_EQ(err.str(), "Go? [y/N] ");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { confirmDestructive(command, in, err, "Go?"); }),
              "cannot read command input");
}

TEST(OptionOrPrompt, PrefersTheOption) {
    application::ParsedCommand command;
    command.optionValues["name"] = "given";
    std::istringstream in("typed\n");
    std::ostringstream err;
    EXPECT_EQ(optionOrPrompt(command, "name", in, err, "Name: "), "given");
    EXPECT_EQ(err.str(), "");
    // The first call did not touch the input, so "typed" is still there for the option that was
    // not given.
    EXPECT_EQ(optionOrPrompt(command, "email", in, err, "Email: "), "typed");
    EXPECT_EQ(err.str(), "Email: ");
}

TEST(RequiredOption, MissingValueIsAnInternalError) {
    application::ParsedCommand command;
    command.optionValues["server"] = "https://x";
    EXPECT_EQ(requiredOption(command, "server"), "https://x");
    // A logic error is expected because a required option should have been enforced before this
    // point.
    EXPECT_EQ(messageOf<std::logic_error>([&] { requiredOption(command, "organization"); }),
              "validated command is missing --organization");
}

TEST(ParseEnumOption, NormalisesCaseAndHyphens) {
    constexpr std::array<std::string_view, 2> policies = {"DELETE_OLDER_IMAGES", "BLOCK"};
    // Letters are raised to upper case and hyphens become underscores before the comparison, so
    // "delete-older-images" matches DELETE_OLDER_IMAGES. Errors quote the value as typed, and a
    // trailing space is not trimmed.
    EXPECT_EQ(parseEnumOption("delete-older-images", policies, "quota-policy"),
              "DELETE_OLDER_IMAGES");
    EXPECT_EQ(parseEnumOption("Block", policies, "quota-policy"), "BLOCK");
    constexpr std::array<std::string_view, 3> kinds = {"MACHINE", "CONTAINER", "SWARM"};
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { parseEnumOption("vm", kinds, "kind"); }),
              "--kind has an invalid value: vm");
    EXPECT_EQ(messageOf<std::invalid_argument>([&] { parseEnumOption("machine ", kinds, "kind"); }),
              "--kind has an invalid value: machine ");
}

TEST(ParseBoolOption, AcceptsOnlyLowerCaseWords) {
    EXPECT_TRUE(parseBoolOption("true", "git"));
    EXPECT_FALSE(parseBoolOption("false", "git"));
    for (const char* bad : {"True", "1", "", "yes", "false "}) {
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { parseBoolOption(bad, "git"); }),
                  "--git must be true or false")
            << bad;
    }
}

TEST(ReadRemainingInput, DropsOneLineEnd) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // One line end goes, be it a line feed, a carriage return or the pair. From "x\n\r\n" the
    // final pair is removed and "x\n" remains.
    const Case cases[] = {{"secret\r\n", "secret"},
                          {"secret\n", "secret"},
                          {"secret\r", "secret"},
                          {"a\nb\n\n", "a\nb\n"},
                          {"", ""},
                          {"x\n\r\n", "x\n"}};
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        EXPECT_EQ(readRemainingInput(in), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace velmora::velm::application
