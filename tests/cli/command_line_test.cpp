/*
 * Runs fixed and random argument lists through parseCommandLine and compares the ParsedCommand, or
 * the std::invalid_argument text, that comes out. ParseCase rows hold accepted lines and
 * RejectCase rows refused ones. The refused rows are grouped by the stage that stops them, and
 * many carry two mistakes so that the message shows which check runs first: splitting into words
 * and options, then routing to a command, then option checks, then the output and timeout values.
 * The remaining tests read results through the accessors, feed random tokens to the parser and
 * cover options that may repeat.
 */
#include "cli/command_line.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/command_lookup.hpp"

namespace velmora::velm::cli {
namespace {

using Arguments = std::vector<std::string_view>;

// One accepted command line with the whole result it must give. Members left out of a row keep the
// defaults below, so a short row such as NoArguments also asserts no operands, options or flags,
// Table output and no timeout.
struct ParseCase {
    // Becomes part of the GoogleTest test name, so it must be unique within its instantiation and
    // made of letters, digits and underscores.
    const char* name;
    Arguments arguments;
    CommandId id;
    std::vector<std::string> operands = {};
    // Keyed by the option name without its dashes, holding the text as typed: 007 stays 007 here
    // while the timeout becomes 7 seconds, and --output json appears here as well as in
    // outputFormat.
    std::map<std::string, std::string, std::less<>> optionValues = {};
    std::set<std::string, std::less<>> flags = {};
    OutputFormat outputFormat = OutputFormat::Table;
    // Empty means that no --timeout took effect, which is different from a zero duration; the
    // parser refuses zero.
    std::optional<std::chrono::seconds> timeout = std::nullopt;
};

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, ProducesTheCommand) {
    const ParseCase& c = GetParam();
    const ParsedCommand parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.id, c.id);
    EXPECT_EQ(parsed.operands, c.operands);
    EXPECT_EQ(parsed.optionValues, c.optionValues);
    EXPECT_EQ(parsed.flags, c.flags);
    EXPECT_EQ(parsed.outputFormat, c.outputFormat);
    EXPECT_EQ(parsed.timeout, c.timeout);
}

using std::chrono::seconds;

// An inline value starts after the first = or :, so --server=x:1 gives x:1 and --config=a=b gives
// a=b. A separate word serves as a value unless it is empty or is a longer word beginning with two
// dashes, which is why -5, -h and a bare -- are accepted after --server. Options may stand before
// the command words. Help keeps the topic words alone: auth login extra --help yields auth and
// login. Other options on a help line are dropped, even when their values would be refused
// elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLine,
    ::testing::Values(
        ParseCase{"NoArguments", {}, CommandId::Help},
        ParseCase{"OptionsWithoutWordsAreDropped",
                  {"--output", "json", "--timeout", "5", "--quiet"},
                  CommandId::Help},
        ParseCase{"VersionShortcut", {"--version"}, CommandId::Version},
        ParseCase{"VersionCommand", {"version"}, CommandId::Version},
        ParseCase{"VersionCommandWithGlobalFlag",
                  {"version", "--quiet"},
                  CommandId::Version,
                  {},
                  {},
                  {"quiet"}},
        ParseCase{"LegacyPasswordFlag",
                  {"auth", "login", "--pwdstdin"},
                  CommandId::AuthLogin,
                  {},
                  {},
                  {"password-stdin"}},
        ParseCase{"InlineValueAfterEquals",
                  {"profile", "create", "ops", "--server=x:1"},
                  CommandId::ProfileCreate,
                  {"ops"},
                  {{"server", "x:1"}}},
        ParseCase{"InlineValueAfterColon",
                  {"profile", "create", "ops", "--server:x=1"},
                  CommandId::ProfileCreate,
                  {"ops"},
                  {{"server", "x=1"}}},
        ParseCase{"InlineValueKeepsLaterSeparators",
                  {"target", "update", "t1", "--config=a=b"},
                  CommandId::TargetUpdate,
                  {"t1"},
                  {{"config", "a=b"}}},
        ParseCase{"SingleDashWordsAreValues",
                  {"status", "--server", "-5"},
                  CommandId::Status,
                  {},
                  {{"server", "-5"}}},
        ParseCase{"DoubleDashAloneIsAValue",
                  {"status", "--server", "--"},
                  CommandId::Status,
                  {},
                  {{"server", "--"}}},
        ParseCase{"ShortHelpConsumedAsValue",
                  {"status", "--server", "-h"},
                  CommandId::Status,
                  {},
                  {{"server", "-h"}}},
        ParseCase{
            "ThreeWordCommandWithOptions",
            {"team", "member", "add", "ops", "--email", "a@b.example", "--organization", "acme"},
            CommandId::TeamMemberAdd,
            {"ops"},
            {{"email", "a@b.example"}, {"organization", "acme"}}},
        ParseCase{"OptionsBeforeWords",
                  {"--organization", "acme", "team", "show", "ops"},
                  CommandId::TeamShow,
                  {"ops"},
                  {{"organization", "acme"}}},
        ParseCase{"JsonOutputAndQuiet",
                  {"status", "--output", "json", "--quiet"},
                  CommandId::Status,
                  {},
                  {{"output", "json"}},
                  {"quiet"},
                  OutputFormat::Json},
        ParseCase{"TableOutputKeepsTheOption",
                  {"status", "--output=table"},
                  CommandId::Status,
                  {},
                  {{"output", "table"}}},
        ParseCase{"MaximumTimeout",
                  {"status", "--timeout", "300"},
                  CommandId::Status,
                  {},
                  {{"timeout", "300"}},
                  {},
                  OutputFormat::Table,
                  seconds(300)},
        ParseCase{"TimeoutWithLeadingZeros",
                  {"status", "--timeout", "007"},
                  CommandId::Status,
                  {},
                  {{"timeout", "007"}},
                  {},
                  OutputFormat::Table,
                  seconds(7)},
        ParseCase{"MinimumTimeout",
                  {"status", "--timeout=1"},
                  CommandId::Status,
                  {},
                  {{"timeout", "1"}},
                  {},
                  OutputFormat::Table,
                  seconds(1)},
        ParseCase{"EmptyAndNonUtf8OperandsAreKept",
                  {"variable-group", "unset", "", "\xff\xfe"},
                  CommandId::VariableGroupUnset,
                  {"", "\xff\xfe"}},
        ParseCase{
            "HelpFlagOnCommand", {"auth", "login", "--help"}, CommandId::Help, {"auth", "login"}},
        ParseCase{"HelpFlagCutsOperands",
                  {"auth", "login", "extra", "--help"},
                  CommandId::Help,
                  {"auth", "login"}},
        ParseCase{"HelpCommandWithCommandTopic",
                  {"help", "auth", "login"},
                  CommandId::Help,
                  {"auth", "login"}},
        ParseCase{"HelpCommandWithGroupTopic", {"help", "auth"}, CommandId::Help, {"auth"}},
        ParseCase{"HelpFlagOnGroup", {"auth", "--help"}, CommandId::Help, {"auth"}},
        ParseCase{
            "ShortHelpOnGroup", {"team", "member", "-h"}, CommandId::Help, {"team", "member"}},
        ParseCase{"ShortHelpAlone", {"-h"}, CommandId::Help},
        ParseCase{"HelpAlone", {"help"}, CommandId::Help},
        ParseCase{"HelpAboutHelp", {"help", "help"}, CommandId::Help, {"help"}},
        ParseCase{"HelpIgnoresInvalidOptions",
                  {"help", "--output", "JSON", "--timeout", "0", "--bogus", "x"},
                  CommandId::Help}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused command line and the exact text of its error. Rewording a message in the parser
// means updating the rows that quote it.
struct RejectCase {
    const char* name;
    Arguments arguments;
    const char* message;
};

class RejectCommandLine : public ::testing::TestWithParam<RejectCase> {};

// Accepts std::invalid_argument alone. Another exception type passes the catch clause and
// GoogleTest reports it as a failure, so an std::out_of_range escaping from number parsing would
// not go unnoticed.
TEST_P(RejectCommandLine, FailsWithTheUsageMessage) {
    const RejectCase& c = GetParam();
    try {
        parseCommandLine(c.arguments);
        // Reached when the call returns normally. Without it, a line that is wrongly accepted
        // would pass the test, because no expectation would have run.
        ADD_FAILURE() << "parsed without error";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

// These lines fail while arguments are being cut into words, options and flags, before a command
// is looked up: nope --bogus complains about --bogus, not about nope. Duplicates are found after
// aliases are resolved, so --pwdstdin clashes with --password-stdin and -h with --help, and
// repeating the same value is still refused. --version is a shortcut when it stands alone; beside
// other arguments it is an option that needs a value. The empty value of --a is reported before
// the missing one of --b because it comes first on the line.
INSTANTIATE_TEST_SUITE_P(
    Splitting, RejectCommandLine,
    ::testing::Values(
        RejectCase{
            "VersionBesideOtherArguments", {"--version", "--quiet"}, "--version requires a value"},
        RejectCase{"VersionAfterACommand", {"status", "--version"}, "--version requires a value"},
        RejectCase{"LegacyAndNewPasswordFlag",
                   {"auth", "login", "--pwdstdin", "--password-stdin"},
                   "--password-stdin can only be provided once"},
        RejectCase{"ValueMissingAtEnd",
                   {"team", "list", "--organization"},
                   "--organization requires a value"},
        RejectCase{"ValueIsAnOption",
                   {"team", "list", "--organization", "--quiet"},
                   "--organization requires a value"},
        RejectCase{"ValueIsEmpty",
                   {"team", "list", "--organization", ""},
                   "--organization requires a value"},
        RejectCase{"InlineValueIsEmpty",
                   {"team", "list", "--organization="},
                   "--organization requires a value"},
        RejectCase{"InlineValueIsEmptyAfterColon",
                   {"team", "list", "--organization:"},
                   "--organization requires a value"},
        RejectCase{"OptionGivenTwice",
                   {"status", "--server", "a", "--server=b"},
                   "--server can only be provided once"},
        RejectCase{"FlagGivenTwice",
                   {"status", "--quiet", "--quiet"},
                   "--quiet can only be provided once"},
        RejectCase{"LongAndShortHelp", {"--help", "-h"}, "--help can only be provided once"},
        RejectCase{"OutputGivenTwice",
                   {"status", "--output", "json", "--output", "json"},
                   "--output can only be provided once"},
        RejectCase{"SplittingBeforeRouting", {"nope", "--bogus"}, "--bogus requires a value"},
        RejectCase{
            "FirstOffendingArgumentFirst", {"status", "--a", "", "--b"}, "--a requires a value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Splitting succeeds here, but the words match no command or topic, or leave the wrong number of
// operands. Matching is case sensitive, and unmatched words are echoed byte for byte, even when
// empty or not UTF-8. An empty argument is therefore an unknown command, while an empty argument
// list means help. The operand count is checked before options: auth login extra --bogus x reports
// the operand. After the word help the topic must match in full, so help auth login extra fails
// although auth login extra --help is accepted.
INSTANTIATE_TEST_SUITE_P(
    Routing, RejectCommandLine,
    ::testing::Values(
        RejectCase{"UnknownCommand", {"nope"}, "unknown command: nope"},
        RejectCase{"UnknownSubcommand", {"auth", "nope"}, "unknown command: auth nope"},
        RejectCase{"GroupWithoutCommand", {"team", "member"}, "unknown command: team member"},
        RejectCase{"WrongCase", {"Status"}, "unknown command: Status"},
        RejectCase{"EmptyArgument", {""}, "unknown command: "},
        RejectCase{"LoneDash", {"-"}, "unknown command: -"},
        RejectCase{"LoneDoubleDash", {"--"}, "unknown command: --"},
        RejectCase{"NonUtf8Word", {"\xc3\x28"}, "unknown command: \xc3\x28"},
        RejectCase{"ExtraOperand",
                   {"auth", "login", "extra"},
                   "incorrect number of operands for auth login"},
        RejectCase{"MissingOperand", {"completion"}, "incorrect number of operands for completion"},
        RejectCase{"DoubleDashIsAnOperand",
                   {"variable-group", "set", "grp", "--", "x"},
                   "incorrect number of operands for variable-group set"},
        RejectCase{"OperandCountBeforeOptions",
                   {"auth", "login", "extra", "--bogus", "x"},
                   "incorrect number of operands for auth login"},
        RejectCase{"UnknownHelpTopic", {"help", "nope"}, "unknown help topic: nope"},
        RejectCase{"UnknownCommandWithHelpFlag", {"nope", "--help"}, "unknown help topic: nope"},
        RejectCase{"HelpTopicWithOperand",
                   {"help", "auth", "login", "extra"},
                   "unknown help topic: auth login extra"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row has a valid command and operand count. Options the command does not accept are reported
// first, in ascending name order, so --zeta 1 --alpha 2 names --alpha. Then come flags it does not
// accept, then missing required options or the rule that some commands need at least one option,
// then --output, then --timeout. A flag written with a value is stored as an option, so --yes=1
// beside --yes is no duplicate but an option that is not valid. Neither --quiet nor --profile
// satisfies the at-least-one rule.
INSTANTIATE_TEST_SUITE_P(
    Validation, RejectCommandLine,
    ::testing::Values(
        RejectCase{"OptionNotAccepted",
                   {"status", "--email", "x"},
                   "--email is not valid for this command"},
        RejectCase{"OptionsCheckedInAscendingOrder",
                   {"status", "--zeta", "1", "--alpha", "2"},
                   "--alpha is not valid for this command"},
        RejectCase{"FlagNotAccepted",
                   {"project", "create", "x", "--yes"},
                   "--yes is not valid for this command"},
        RejectCase{"InlineValueOnFlag",
                   {"project", "delete", "app", "--yes=true"},
                   "--yes is not valid for this command"},
        RejectCase{"FlagAndOptionOfSameNameDoNotCollide",
                   {"registry", "cleanup", "app", "--yes=1", "--yes"},
                   "--yes is not valid for this command"},
        RejectCase{"OptionsBeforeFlags",
                   {"team", "list", "--yes", "--bogus", "x"},
                   "--bogus is not valid for this command"},
        RejectCase{"InvalidBeforeRequired",
                   {"team", "list", "--yes"},
                   "--yes is not valid for this command"},
        RejectCase{"RequiredOptionMissing", {"team", "list"}, "--organization is required"},
        RejectCase{"RequiredInAscendingOrder", {"target", "create", "x"}, "--config is required"},
        RejectCase{"AtLeastOneOption",
                   {"registry", "update", "app"},
                   "at least one command option is required"},
        RejectCase{"FlagsDoNotCountAsOptions",
                   {"registry", "update", "app", "--quiet"},
                   "at least one command option is required"},
        RejectCase{"GlobalOptionsDoNotCount",
                   {"pipeline", "configure", "p", "--profile", "ops"},
                   "at least one command option is required"},
        RejectCase{"RequiredBeforeOutput",
                   {"team", "list", "--output", "JSON"},
                   "--organization is required"},
        RejectCase{"AtLeastOneBeforeOutput",
                   {"registry", "update", "app", "--output", "JSON"},
                   "at least one command option is required"},
        RejectCase{"OutputIsCaseSensitive",
                   {"status", "--output", "JSON"},
                   "--output must be table or json"},
        RejectCase{"OutputBeforeTimeout",
                   {"status", "--output", "yaml", "--timeout", "0"},
                   "--output must be table or json"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first two rows are refused for the combination, not for --jq itself. An empty expression is
// caught earlier, by the splitting rule that a value may not be empty, and a bad --output value is
// reported before its combination with --jq matters.
INSTANTIATE_TEST_SUITE_P(
    Jq, RejectCommandLine,
    ::testing::Values(
        RejectCase{"WithQuiet",
                   {"project", "list", "--jq", ".", "--quiet"},
                   "--jq cannot be combined with --quiet"},
        RejectCase{"WithOutputTable",
                   {"project", "list", "--output", "table", "--jq", "."},
                   "--jq cannot be combined with --output table"},
        RejectCase{"EmptyExpression", {"project", "list", "--jq", ""}, "--jq requires a value"},
        RejectCase{"OutputCheckedFirst",
                   {"project", "list", "--jq", ".", "--output", "yaml"},
                   "--output must be table or json"}),
    [](const auto& info) { return std::string(info.param.name); });

// The value must consist of digits and lie from 1 to 300. Signs, spaces and units are refused
// instead of skipped, so +5 and 5s fail where a lenient conversion would read 5. The two huge rows
// exceed 32-bit and 64-bit integers and must give the same range message, so an overflow may not
// wrap into the accepted range or surface as another exception.
INSTANTIATE_TEST_SUITE_P(
    Timeout, RejectCommandLine,
    ::testing::Values(RejectCase{"AboveMaximum",
                                 {"status", "--timeout", "301"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"Zero",
                                 {"status", "--timeout", "0"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"Negative",
                                 {"status", "--timeout", "-1"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"BeyondInt32",
                                 {"status", "--timeout", "2147483648"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"BeyondInt64",
                                 {"status", "--timeout", "99999999999999999999999"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"PlusSign",
                                 {"status", "--timeout", "+5"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"LeadingSpace",
                                 {"status", "--timeout", " 5"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"Unit",
                                 {"status", "--timeout", "5s"},
                                 "--timeout must be between 1 and 300 seconds"},
                      RejectCase{"SignOnly",
                                 {"status", "--timeout", "-"},
                                 "--timeout must be between 1 and 300 seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParsedCommandAccessors, ReadOperandsOptionsAndFlags) {
    // The first two words select the command, so operand numbering starts at ops, not at team.
    const Arguments arguments{"team",           "rename", "ops",    "Operations",
                              "--organization", "acme",   "--quiet"};
    const ParsedCommand parsed = parseCommandLine(arguments);
    EXPECT_EQ(parsed.operand(0), "ops");
    EXPECT_EQ(parsed.operand(1), "Operations");
    EXPECT_EQ(parsed.option("organization"), "acme");
    // An option that was not given reads as an empty optional, which callers can tell apart from a
    // value.
    EXPECT_EQ(parsed.option("profile"), std::nullopt);
    EXPECT_TRUE(parsed.hasFlag("quiet"));
    EXPECT_FALSE(parsed.hasFlag("yes"));
    // Two operands exist, so index 2 is the first one past the end and must throw with this exact
    // text.
    try {
        (void)parsed.operand(2);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "command operand index is out of range");
    }
}

TEST(ParsedCommandAccessors, FreshCommandIsPlainHelp) {
    // A ParsedCommand that has not passed through the parser holds the same state that an empty
    // argument list produces.
    const ParsedCommand fresh;
    EXPECT_EQ(fresh.id, CommandId::Help);
    EXPECT_TRUE(fresh.operands.empty());
    EXPECT_TRUE(fresh.optionValues.empty());
    EXPECT_TRUE(fresh.flags.empty());
    EXPECT_EQ(fresh.outputFormat, OutputFormat::Table);
    EXPECT_FALSE(fresh.timeout.has_value());
}

}  // namespace
}  // namespace velmora::velm::cli

namespace velmora::velm::cli {
namespace {

// Random command lines drawn from words the parser treats specially: every outcome must be a
// parsed command or a usage error, never another exception or a crash.
TEST(ParseCommandLineRobustness, RandomCommandLinesParseOrFailAsUsageErrors) {
    // Real command words, good and bad option values, and odd shapes such as an option with an
    // empty name, three dashes and a byte that is not UTF-8. Joined at random they give missing
    // values, duplicates and half-finished commands that hand-written rows might overlook.
    const std::vector<std::string_view> tokens{"",
                                               "-",
                                               "--",
                                               "-h",
                                               "--help",
                                               "--version",
                                               "help",
                                               "team",
                                               "member",
                                               "add",
                                               "auth",
                                               "login",
                                               "registry",
                                               "update",
                                               "--output",
                                               "json",
                                               "JSON",
                                               "--timeout",
                                               "0",
                                               "300",
                                               "--quiet",
                                               "--yes",
                                               "--yes=",
                                               "--organization",
                                               "--organization=a:b",
                                               "--pwdstdin",
                                               "--password-stdin",
                                               "--=",
                                               "--:",
                                               "---",
                                               "\xff",
                                               "status",
                                               "--server:x"};
    // A fixed seed repeats the same lines, so a failure can be reproduced with the same standard
    // library. Another library may map the generator's output through the distributions
    // differently.
    std::mt19937 random(20240601);
    // Both bounds are inclusive, hence the minus one: without it a draw could equal tokens.size()
    // and index past the end.
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<int> length(0, 7);
    int parsed = 0;
    int rejected = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string_view> arguments;
        // The length is drawn once, in the initialiser, and counted down; zero gives the empty
        // command line. Drawing in the loop condition would change the limit at each step.
        for (int count = length(random); count > 0; --count) {
            arguments.push_back(tokens[pick(random)]);
        }
        try {
            const ParsedCommand command = parseCommandLine(arguments);
            // An accepted line must carry an id that is a valid index into the catalogue.
            EXPECT_LT(static_cast<std::size_t>(command.id), commandCatalogue.size());
            ++parsed;
        } catch (const std::invalid_argument&) {
            ++rejected;
        }
    }
    // Guards against a run that proves little: if one outcome stopped occurring, the loop alone
    // would still pass.
    EXPECT_GT(parsed, 0);
    EXPECT_GT(rejected, 0);
}

// Naming the vector type in the parameter lets the tests below pass a braced list of words
// directly.
ParsedCommand parse(const Arguments& arguments) {
    return parseCommandLine(arguments);
}

TEST(ParseCommandLineRepeatable, KeepsEveryValueOfARepeatableOptionInOrder) {
    // Both spellings feed one list: --field a=1 adds a=1, then --field=b=2 is cut at its first
    // equals sign and adds b=2 after it.
    const ParsedCommand parsed = parse(
        {"api", "/x", "--field", "a=1", "--header", "X: y", "--field=b=2", "--raw-field", "c=3"});
    EXPECT_EQ(parsed.options("field"), (std::vector<std::string_view>{"a=1", "b=2"}));
    EXPECT_EQ(parsed.options("header"), (std::vector<std::string_view>{"X: y"}));
    EXPECT_EQ(parsed.options("raw-field"), (std::vector<std::string_view>{"c=3"}));
    // For a repeated option the single-value accessor gives the first value, not the last.
    EXPECT_EQ(parsed.option("field"), "a=1");
    EXPECT_TRUE(parsed.options("input").empty());
}

TEST(ParseCommandLineRepeatable, OtherOptionsStillComeOnce) {
    // The first two rows use options of api, the command whose --field may repeat, so they show
    // that repetition is granted per option and not per command.
    for (const Arguments& arguments :
         {Arguments{"api", "/x", "--method", "GET", "--method", "PUT"},
          Arguments{"api", "/x", "--input", "a", "--input", "b"},
          Arguments{"status", "--output", "json", "--output", "json"}}) {
        try {
            parse(arguments);
            ADD_FAILURE() << arguments.back();
        } catch (const std::invalid_argument& error) {
            // The option name at the start differs between rows, so the comparison covers the
            // shared ending.
            EXPECT_THAT(error.what(), ::testing::EndsWith(" can only be provided once"));
        }
    }
    // The api command takes --header, but project list does not, so a single use is refused here.
    EXPECT_THROW(parse({"project", "list", "--header", "a: b"}), std::invalid_argument);
}

}  // namespace
}  // namespace velmora::velm::cli
