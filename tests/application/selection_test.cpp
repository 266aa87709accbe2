/*
 * Pins down how a selector string picks exactly one record from a list. An exact match on a key
 * field is accepted first, the start of an identifier serves as a short id for the kinds that
 * allow it, and no match or several matches end in std::invalid_argument. The tests named
 * SelectOne build small lists by hand and call selectOne directly, mostly reading failures back as
 * text. The TypedSelectors test goes through the resolve functions instead, with a mock gateway
 * supplying the lists, so it also covers which listing call and which label each of them uses.
 */
#include "application/selection.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/mock_gateways.hpp"
#include "application/support/mock_group_gateway.hpp"
#include "application/support/mock_pipeline_gateway.hpp"
#include "application/support/mock_project_gateway.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockWorkspaceGateway, testing::MockProjectGateway,
                                      testing::MockPipelineGateway, testing::MockGroupGateway>;

using ::testing::Return;

// Turns the outcome into a string so that a test can compare the exact message. A call that
// unexpectedly succeeds yields "selected", which equals none of the expected messages, so the
// comparison fails. Exceptions of other types are not caught and fail the running test.
template <typename Record>
std::string selectionError(const std::vector<Record>& records, std::string_view selector,
                           std::string_view label) {
    try {
        selectOne(records, selector, label);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "selected";
}

records::Team team(std::string id, std::string name, std::string slug) {
    records::Team record;
    record.id = std::move(id);
    record.name = std::move(name);
    record.slug = std::move(slug);
    return record;
}

records::Workspace workspace(std::string id, std::string name, std::string slug) {
    records::Workspace record;
    record.id = std::move(id);
    record.name = std::move(name);
    record.slug = std::move(slug);
    return record;
}

// Sets only the identifier and the name and leaves the other fields at their defaults. The record
// type must be spelled out at the call, as no argument lets the compiler deduce it.
template <typename Record>
Record withId(std::string id, std::string name = "") {
    Record record;
    record.id = std::move(id);
    record.name = std::move(name);
    return record;
}

records::Execution run(std::string id) {
    records::Execution record;
    record.id = std::move(id);
    return record;
}

TEST(SelectOne, MatchesAnyKeyFieldExactly) {
    const std::vector<records::Team> teams = {
        team("t-1", "Platform", "platform"),
        team("t-2", "Web", "web-team"),
    };
    // The three selectors hit the id, the slug and the name in turn.
    EXPECT_EQ(selectOne(teams, "t-2", "team").id, "t-2");
    EXPECT_EQ(selectOne(teams, "web-team", "team").id, "t-2");
    EXPECT_EQ(selectOne(teams, "Platform", "team").id, "t-1");
    // The selector is compared as typed: neither a trailing blank nor a different case is
    // forgiven, and the message repeats it unchanged, blank included.
    EXPECT_EQ(selectionError(teams, "platform ", "team"), "team not found: platform ");
    EXPECT_EQ(selectionError(teams, "PLATFORM", "team"), "team not found: PLATFORM");
}

TEST(SelectOne, TwoMatchesAreAmbiguousEvenAcrossFields) {
    // The same text is the name of the first record and the slug of the second. Neither field
    // takes precedence, so the two hits collide.
    const std::vector<records::Workspace> workspaces = {
        workspace("w-1", "Acme", "acme-1"),
        workspace("w-2", "Other", "Acme"),
    };
    EXPECT_EQ(selectionError(workspaces, "Acme", "workspace"),
              "workspace name is ambiguous; use its ID: Acme");
    // The id still tells the two apart, which is the way out that the error message suggests.
    EXPECT_EQ(selectOne(workspaces, "w-1", "workspace").name, "Acme");
}

TEST(SelectOne, KeyFieldsOfEachKind) {
    records::TeamMember member;
    // The four values differ, "Ada" and "ada" by case alone, so each pass of the loop can succeed
    // only through its own field.
    member.userId = "u-1";
    member.name = "Ada";
    member.email = "ada@x.test";
    member.handle = "ada";
    const std::vector<records::TeamMember> members = {member};
    for (const char* selector : {"u-1", "Ada", "ada@x.test", "ada"}) {
        EXPECT_EQ(selectOne(members, selector, "team member").userId, "u-1") << selector;
    }
    auto target = withId<records::DeploymentTarget>("d-1", "Prod");
    target.referenceName = "prod-eu";
    const std::vector<records::DeploymentTarget> targets = {target};
    EXPECT_EQ(selectOne(targets, "prod-eu", "deployment target").id, "d-1");
    records::Action action;
    action.code = "checkout";
    action.displayName = "Checkout";
    const std::vector<records::Action> actions = {action};
    EXPECT_EQ(selectOne(actions, "Checkout", "action").code, "checkout");
    EXPECT_EQ(selectionError(actions, "", "action"), "action not found: ");
    const std::vector<records::Project> projects = {withId<records::Project>("p-1", "web")};
    // "p" does start "p-1", but a single character is below the four that a short id needs.
    EXPECT_EQ(selectionError(projects, "p", "project"), "project not found: p");
}

TEST(SelectOne, RunsAreNamedByIdentifierAndAnEmptySelectorMatchesAll) {
    const std::vector<records::Execution> one = {run("r-1")};
    const std::vector<records::Execution> two = {run("r-1"), run("r-2")};
    // Matching every run still leaves exactly one when the list holds one; the same selector over
    // two runs is ambiguous.
    EXPECT_EQ(selectOne(one, "", "run").id, "r-1");
    EXPECT_EQ(selectOne(two, "r-2", "run").id, "r-2");
    EXPECT_EQ(selectionError(two, "", "run"), "run name is ambiguous; use its ID: ");
    EXPECT_EQ(selectionError(two, "r-3", "run"), "run not found: r-3");
}

TEST(SelectOne, ShortIdsNameARecordByTheStartOfItsIdentifierOnly) {
    // The first two identifiers share "7d3e" and part at the fifth character, so four characters
    // are ambiguous between them and five are enough.
    auto website = withId<records::Project>("7d3e1f00-1111", "website-frontend");
    // This name is also the start of the website's identifier.
    auto tools = withId<records::Project>("7d3e9a00-2222", "7d3e1f");
    auto api = withId<records::Project>("c0ffee00-3333", "api");
    const std::vector<records::Project> projects = {website, tools, api};
    struct Case {
        const char* selector;
        const char* selected;  // the identifier, or the failure
    };
    // "7d3e9" starts only the identifier of tools. "c0f" also starts just one identifier, but with
    // three characters it is too short to be tried. "c0ffee00-3333-4" fails because the selector
    // must be the start of the identifier, not the other way round.
    const std::vector<Case> cases = {
        {"7d3e1f00-1111", "7d3e1f00-1111"},
        {"7d3e9", "7d3e9a00-2222"},
        {"c0ff", "c0ffee00-3333"},
        {"7d3e", "project name is ambiguous; use its ID: 7d3e"},
        {"7d3e1f", "7d3e9a00-2222"},  // an exact key wins over a prefix of another's id
        {"c0f", "project not found: c0f"},
        {"webs", "project not found: webs"},  // names are never matched by their start
        {"website-frontend", "7d3e1f00-1111"},
        {"C0FF", "project not found: C0FF"},
        {"c0ffee00-3333-4", "project not found: c0ffee00-3333-4"},
    };
    for (const Case& c : cases) {
        // Holds an id after success and the message after a failure, so one column of the table
        // can describe both outcomes.
        std::string outcome;
        try {
            outcome = selectOne(projects, c.selector, "project").id;
        } catch (const std::invalid_argument& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.selected) << c.selector;
    }
}

TEST(SelectOne, AnExactRunIdentifierWinsOverRunsItIsThePrefixOf) {
    // The third identifier equals the first four characters of the other two, so "b1c6" starts all
    // three but is equal to only one.
    const std::vector<records::Execution> runs = {run("b1c6f0e2-4a5b-4c1d-9e8f-0a1b2c3d4e5f"),
                                                  run("b1c6a9d4-0000-4000-8000-000000000001"),
                                                  run("b1c6")};
    EXPECT_EQ(selectOne(runs, "b1c6", "run").id, "b1c6");
    // The fifth character decides: the first identifier goes on with "f", the second with "a".
    EXPECT_EQ(selectOne(runs, "b1c6f", "run").id, "b1c6f0e2-4a5b-4c1d-9e8f-0a1b2c3d4e5f");
    // Three characters are too few, however many runs they start.
    EXPECT_EQ(selectionError(runs, "b1c", "run"), "run not found: b1c");
    // Leaves out the run called "b1c6". The same selector then has no exact match and starts two
    // identifiers.
    const std::vector<records::Execution> two(runs.begin(), runs.begin() + 2);
    EXPECT_EQ(selectionError(two, "b1c6", "run"), "run name is ambiguous; use its ID: b1c6");
    EXPECT_EQ(selectionError(two, "", "run"), "run name is ambiguous; use its ID: ");
}

TEST(SelectOne, EveryKindWithAServiceIdentifierTakesShortIds) {
    // The explicit template parameter names the record type, so the vector can be declared with
    // it. The argument mainly selects that type, as its id is overwritten.
    const auto selectsByItsStart = []<typename Record>(Record record) {
        record.id = "4f0c2a71-9d";
        const std::vector<Record> records = {record};
        // For a kind without short ids selectOne would throw here, so the test would end with that
        // exception and not with a false result.
        return selectOne(records, "4f0c", "kind").id == "4f0c2a71-9d";
    };
    EXPECT_TRUE(selectsByItsStart(records::DeploymentAgent{}));
    EXPECT_TRUE(selectsByItsStart(records::DeploymentTarget{}));
    EXPECT_TRUE(selectsByItsStart(records::Organization{}));
    EXPECT_TRUE(selectsByItsStart(records::Pipeline{}));
    EXPECT_TRUE(selectsByItsStart(records::SecretGroup{}));
    EXPECT_TRUE(selectsByItsStart(records::Team{}));
    EXPECT_TRUE(selectsByItsStart(records::VariableGroup{}));
    EXPECT_TRUE(selectsByItsStart(records::Workspace{}));

    // Registry tokens and team members are named exactly only.
    const std::vector<records::RegistryToken> tokens = {
        withId<records::RegistryToken>("4f0c2a71-9d", "ci")};
    EXPECT_EQ(selectionError(tokens, "4f0c", "token"), "token not found: 4f0c");
    records::TeamMember member;
    member.userId = "4f0c2a71-9d";
    const std::vector<records::TeamMember> members = {member};
    EXPECT_EQ(selectionError(members, "4f0c", "team member"), "team member not found: 4f0c");
    // Slugs are never matched by their start either.
    const std::vector<records::Team> teams = {team("t-1", "Web", "web-platform")};
    EXPECT_EQ(selectionError(teams, "web-", "team"), "team not found: web-");
}

TEST(ShortIds, CountCharactersNotBytes) {
    EXPECT_FALSE(longEnoughForShortId(""));
    EXPECT_FALSE(longEnoughForShortId("abc"));
    EXPECT_TRUE(longEnoughForShortId("abcd"));
    EXPECT_FALSE(longEnoughForShortId("ab\xC3\xA9"));  // "abé": four bytes, three characters
    // Five bytes but four characters, which is just enough. The escape \xA9 ends before the "x"
    // because "x" is no hex digit; a letter from a to f in its place would be read as part of the
    // escape.
    EXPECT_TRUE(longEnoughForShortId("ab\xC3\xA9x"));
}

TEST(TypedSelectors, ListAndSelectWithTheirLabels) {
    Gateway gateway;
    auto organization = withId<records::Organization>("o-1", "Acme");
    organization.slug = "acme";
    // The second member says "[]" although the list holds one record, and the organization is
    // still found, so the selection works on the typed records. WillOnce also makes a second
    // listing fail the test.
    EXPECT_CALL(gateway, listOrganizations())
        .WillOnce(
            Return(records::ApiResult<std::vector<records::Organization>>{{organization}, "[]"}));
    EXPECT_EQ(resolveOrganization(gateway, "acme").id, "o-1");

    // With empty lists each resolve call has to fail, and its message then shows the label it
    // passed on. Each listing is expected exactly once, so a function that asked for the wrong
    // kind would be noticed.
    EXPECT_CALL(gateway, listPipelines())
        .WillOnce(Return(records::ApiResult<std::vector<records::Pipeline>>{{}, "[]"}));
    EXPECT_CALL(gateway, listProjects())
        .WillOnce(Return(records::ApiResult<std::vector<records::Project>>{{}, "[]"}));
    EXPECT_CALL(gateway, listSecretGroups())
        .WillOnce(Return(records::ApiResult<std::vector<records::SecretGroup>>{{}, "[]"}));
    EXPECT_CALL(gateway, listVariableGroups())
        .WillOnce(Return(records::ApiResult<std::vector<records::VariableGroup>>{{}, "[]"}));
    // Does for a callable what selectionError does for a list, with the same "selected" result
    // when nothing is thrown.
    const auto errorOf = [](auto call) {
        try {
            call();
        } catch (const std::invalid_argument& error) {
            return std::string(error.what());
        }
        return std::string("selected");
    };
    EXPECT_EQ(errorOf([&] { resolvePipeline(gateway, "x"); }), "pipeline not found: x");
    EXPECT_EQ(errorOf([&] { resolveProject(gateway, "x"); }), "project not found: x");
    EXPECT_EQ(errorOf([&] { resolveSecretGroup(gateway, "x"); }), "secret group not found: x");
    EXPECT_EQ(errorOf([&] { resolveVariableGroup(gateway, "x"); }), "variable group not found: x");
}

}  // namespace
}  // namespace velmora::velm::application
