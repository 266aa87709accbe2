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
    EXPECT_EQ(selectOne(teams, "t-2", "team").id, "t-2");
    EXPECT_EQ(selectOne(teams, "web-team", "team").id, "t-2");
    EXPECT_EQ(selectOne(teams, "Platform", "team").id, "t-1");
    EXPECT_EQ(selectionError(teams, "platform ", "team"), "team not found: platform ");
    EXPECT_EQ(selectionError(teams, "PLATFORM", "team"), "team not found: PLATFORM");
}

TEST(SelectOne, TwoMatchesAreAmbiguousEvenAcrossFields) {
    const std::vector<records::Workspace> workspaces = {
        workspace("w-1", "Acme", "acme-1"),
        workspace("w-2", "Other", "Acme"),
    };
    EXPECT_EQ(selectionError(workspaces, "Acme", "workspace"),
              "workspace name is ambiguous; use its ID: Acme");
    EXPECT_EQ(selectOne(workspaces, "w-1", "workspace").name, "Acme");
}

TEST(SelectOne, KeyFieldsOfEachKind) {
    records::TeamMember member;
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
    EXPECT_EQ(selectionError(projects, "p", "project"), "project not found: p");
}

TEST(SelectOne, RunsAreNamedByIdentifierAndAnEmptySelectorMatchesAll) {
    const std::vector<records::Execution> one = {run("r-1")};
    const std::vector<records::Execution> two = {run("r-1"), run("r-2")};
    EXPECT_EQ(selectOne(one, "", "run").id, "r-1");
    EXPECT_EQ(selectOne(two, "r-2", "run").id, "r-2");
    EXPECT_EQ(selectionError(two, "", "run"), "run name is ambiguous; use its ID: ");
    EXPECT_EQ(selectionError(two, "r-3", "run"), "run not found: r-3");
}

TEST(TypedSelectors, ListAndSelectWithTheirLabels) {
    Gateway gateway;
    auto organization = withId<records::Organization>("o-1", "Acme");
    organization.slug = "acme";
    EXPECT_CALL(gateway, listOrganizations())
        .WillOnce(
            Return(records::ApiResult<std::vector<records::Organization>>{{organization}, "[]"}));
    EXPECT_EQ(resolveOrganization(gateway, "acme").id, "o-1");

    EXPECT_CALL(gateway, listPipelines())
        .WillOnce(Return(records::ApiResult<std::vector<records::Pipeline>>{{}, "[]"}));
    EXPECT_CALL(gateway, listProjects())
        .WillOnce(Return(records::ApiResult<std::vector<records::Project>>{{}, "[]"}));
    EXPECT_CALL(gateway, listSecretGroups())
        .WillOnce(Return(records::ApiResult<std::vector<records::SecretGroup>>{{}, "[]"}));
    EXPECT_CALL(gateway, listVariableGroups())
        .WillOnce(Return(records::ApiResult<std::vector<records::VariableGroup>>{{}, "[]"}));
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
