/*
 * Checks which candidates completion offers for a partly typed command line. lineOf turns a string
 * with a cursor mark into a TypedLine, completeLine produces the answer, and valuesOf strips it to
 * the values the table compares in order. Names that would come from the service are supplied by
 * recordingNames, which replies with the question it was asked; askedFor builds the same text for
 * the expected side. The closing tests cover descriptions, prefix filtering, a null name source
 * and slotAt, which reports the kind and scope wanted at the cursor.
 */
#include "cli/completion_engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/completion_words.hpp"

namespace velmora::velm::cli {
namespace {

using ::testing::ElementsAreArray;

// "run logs |" is the line "velm run logs " with the cursor after the space: words are split
// on spaces and the last one (here empty) is the word being completed.
TypedLine lineOf(const std::string& typed, CompletionShell shell = CompletionShell::Zsh) {
    std::vector<std::string> words;
    // Text after the mark is ignored. Without a mark, find returns npos and substr keeps the whole
    // string.
    std::string text = typed.substr(0, typed.find('|'));
    std::istringstream split(text);
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    // Stream extraction swallows trailing spaces, so the empty word at the cursor has to be added
    // by hand. For "ru|" nothing is added and ru itself is the word being completed.
    if (text.empty() || text.back() == ' ') {
        words.emplace_back();
    }
    const std::vector<std::string_view> views(words.begin(), words.end());
    return readTypedLine(views, shell);
}

std::vector<std::string> valuesOf(const CompletionAnswer& answer) {
    std::vector<std::string> values;
    for (const CompletionCandidate& candidate : answer.candidates) {
        values.push_back(candidate.value);
    }
    return values;
}

// Service names answer with what kind and scope they were asked for, so that a case shows both.
std::vector<CompletionCandidate> recordingNames(CandidateKind kind, const NameScope& scope) {
    // The value starts with kind, and the engine filters names by the typed prefix, so rows that
    // expect it leave the word at the cursor empty.
    std::string asked = "kind" + std::to_string(static_cast<int>(kind));
    for (const auto& part : {scope.profile, scope.workspace, scope.organization}) {
        asked += "," + part.value_or("-");
    }
    return {{asked, "described"}};
}

// Must build the same text as recordingNames: kind number, profile, workspace, organization, with
// a dash for a part that is absent. A run asked for under ops and acme ends in ",ops,acme,-".
std::string askedFor(CandidateKind kind, const char* profile = "-", const char* workspace = "-",
                     const char* organization = "-") {
    return "kind" + std::to_string(static_cast<int>(kind)) + "," + profile + "," + workspace + "," +
           organization;
}

struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> expected;
    // True when the shell should complete file names itself; the rows that set it expect no
    // candidates.
    bool files = false;
};

class CompletionEngine : public ::testing::TestWithParam<Case> {};

TEST_P(CompletionEngine, OffersWhatMayComeNext) {
    const Case& test = GetParam();
    const CompletionAnswer answer = completeLine(lineOf(test.line), recordingNames);
    EXPECT_THAT(valuesOf(answer), ElementsAreArray(test.expected)) << test.line;
    EXPECT_EQ(answer.files, test.files) << test.line;
}

// Kept in sorted order because the row for a lone "--" compares against it directly, without
// passing through with().
const std::vector<std::string> kGlobalOptions = {
    "--help", "--jq", "--no-color", "--output", "--profile", "--quiet", "--timeout", "--workspace"};

std::vector<std::string> with(std::vector<std::string> names,
                              const std::vector<std::string>& more = kGlobalOptions) {
    names.insert(names.end(), more.begin(), more.end());
    // The engine offers command and global options as one sorted list, so appending is not enough:
    // --exit-status belongs before --help, and --wait-timeout between --timeout and --workspace.
    std::sort(names.begin(), names.end());
    return names;
}

// Options already given are left out, except a repeatable one such as --field, and -h counts as
// --help. An inline value is completed as the whole word, so --output=j gives --output=json, while
// a separate word gives json alone. A bare -- fills the operand of run logs, so options follow; an
// unknown option takes the next word, so after --bogus x the run is still wanted. Values for
// --kind keep their own order and are not sorted.
INSTANTIATE_TEST_SUITE_P(
    Lines, CompletionEngine,
    ::testing::Values(
        Case{"TopLevelWordsByPrefix", "ru|", {"run"}},
        Case{"TopLevelWordsSharingAPrefix", "pr|", {"pr", "profile", "project"}},
        Case{"SubcommandsOfAGroup", "run |", {"cancel", "list", "logs", "reports", "show", "wait"}},
        Case{"SubcommandsOfANestedGroup", "team member |", {"add", "list", "remove"}},
        Case{"NoWordsAfterAnUnknownGroup", "nope |", {}},
        Case{"HelpTopicsFollowTheTree", "help run l|", {"list", "logs"}},
        Case{"TheRunOfRunLogsComesFromTheService", "run logs |", {askedFor(CandidateKind::Run)}},
        Case{"OptionsOnceTheOperandsAreGiven", "run logs abc |",
             with({"--exit-status", "--follow", "--wait-timeout"})},
        Case{"OptionsAtADash", "run logs -|",
             with({"--exit-status", "--follow", "--wait-timeout"})},
        Case{"GivenOptionsAreNotOfferedAgain", "run logs abc --follow --quiet --|",
             with({"--exit-status", "--wait-timeout"}, {"--help", "--jq", "--no-color", "--output",
                                                        "--profile", "--timeout", "--workspace"})},
        Case{"RepeatableOptionsAreOfferedAgain",
             "api /x --field a=1 --header h:1 --include --f|",
             {"--field"}},
        Case{"AGivenHelpFlagIsNotOfferedAgain", "status -h --h|", {}},
        Case{"OnlyGlobalOptionsBeforeTheCommand", "--|", kGlobalOptions},
        Case{"OutputValues", "--output |", {"json", "table"}},
        Case{"OutputValueInTheOptionWord", "--output=j|", {"--output=json"}},
        Case{"OptionValueAfterAColon", "--output:|", {"--output:json", "--output:table"}},
        Case{"EnumeratedValues", "target create t --kind |", {"machine", "container", "swarm"}},
        Case{"EnumeratedValuesByPrefix",
             "registry update app --quota-policy d|",
             {"delete-older-images"}},
        Case{"BooleanValues", "pipeline configure p --continue-on-error |", {"false", "true"}},
        Case{"ShellsOfTheCompletionCommand", "completion |", {"bash", "fish", "powershell", "zsh"}},
        Case{"FilesForAFileOption", "pipeline validate --file |", {}, true},
        Case{"FilesForTheApiInput", "api /x --input=|", {}, true},
        Case{"NothingForFreeText", "project create |", {}},
        Case{"ProfilesForTheProfileOption", "--profile |", {askedFor(CandidateKind::Profile)}},
        Case{"ProfilesForProfileUse", "profile use |", {askedFor(CandidateKind::Profile)}},
        Case{"WorkspacesForTheWorkspaceOption",
             "run list --workspace |",
             {askedFor(CandidateKind::Workspace)}},
        Case{"TheLineChoosesProfileAndWorkspace",
             "--profile ops run show --workspace=acme |",
             {askedFor(CandidateKind::Run, "ops", "acme")}},
        Case{"TheOrganizationScopesTeams",
             "team show --organization acme |",
             {askedFor(CandidateKind::Team, "-", "-", "acme")}},
        Case{"ASecondOperandHasItsOwnKind",
             "pipeline attach-secret-group build |",
             {askedFor(CandidateKind::SecretGroup)}},
        Case{"ValueOptionNamingAResource",
             "run list --pipeline |",
             {askedFor(CandidateKind::Pipeline)}},
        Case{"DoubleDashIsAnOperand", "run logs -- |",
             with({"--exit-status", "--follow", "--wait-timeout"})},
        Case{"AFlagDoesNotTakeTheNextWord", "run logs --follow |", {askedFor(CandidateKind::Run)}},
        Case{"AnUnknownOptionTakesTheNextWord",
             "run logs --bogus x |",
             {askedFor(CandidateKind::Run)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CompletionEngine, DescribesCommandWordsByTheirUsage) {
    const CompletionAnswer answer = completeLine(lineOf("run lo|"), recordingNames);
    // Stops the test before candidates[0] is read from an empty list.
    ASSERT_EQ(answer.candidates.size(), 1U);
    EXPECT_EQ(answer.candidates[0].description,
              "velm run logs <run> [--wait-timeout <value>] [--exit-status] [--follow]");
    // A group has no operands or options to describe, so its usage shows a placeholder for the
    // subcommand.
    const CompletionAnswer group = completeLine(lineOf("tea|"), recordingNames);
    ASSERT_EQ(group.candidates.size(), 1U);
    EXPECT_EQ(group.candidates[0].description, "velm team <command>");
}

TEST(CompletionEngine, FiltersServiceNamesByTheTypedPrefix) {
    // Returns api as well, whatever was typed, which shows that the engine does the prefix
    // filtering and a source need not.
    const NameSource names = [](CandidateKind, const NameScope&) {
        return std::vector<CompletionCandidate>{{"web", "w"}, {"worker", ""}, {"api", ""}};
    };
    EXPECT_THAT(valuesOf(completeLine(lineOf("project show w|"), names)),
                ElementsAreArray({"web", "worker"}));
}

TEST(CompletionEngine, WithoutANameSourceOffersNoNames) {
    EXPECT_TRUE(completeLine(lineOf("run logs |"), nullptr).candidates.empty());
}

TEST(CompletionSlot, NamesTheKindAndScopeAtTheCursor) {
    const CompletionSlot slot = slotAt(lineOf("--workspace=w2 run logs |"));
    // Asserted because the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(slot.kind);
    EXPECT_EQ(*slot.kind, CandidateKind::Run);
    EXPECT_EQ(slot.scope.workspace, "w2");
    // The cursor is on a subcommand here and on an option name in the next line, neither of which
    // needs names from the service, so no kind is set.
    EXPECT_FALSE(slotAt(lineOf("run |")).kind);
    EXPECT_FALSE(slotAt(lineOf("run logs x --|")).kind);
}

}  // namespace
}  // namespace velmora::velm::cli
