/*
 * Scripts replies about workspaces, organizations, teams and team members. The team tests wrap it
 * in MockGateways, which makes it strict and returns it from workspaces(). Commands resolve a
 * user's selector by listing first and then call the operation with ids, so a test usually needs a
 * listing expectation before the one it is about.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/workspace_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockWorkspaceGateway : public WorkspaceGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockWorkspaceGateway();
    ~MockWorkspaceGateway() override;

    MOCK_METHOD(ApiResult<std::vector<Workspace>>, listWorkspaces, (), (override));
    MOCK_METHOD(ApiResult<Workspace>, createWorkspace, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<Workspace>, renameWorkspace, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<Organization>>, listOrganizations, (), (override));
    MOCK_METHOD(ApiResult<Organization>, getOrganization, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Organization>, createOrganization,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<Organization>, renameOrganization,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Team>>, listTeams, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Team>, getTeam, (const std::string&, const std::string&), (override));
    // Organization id, name, slug; an omitted slug arrives as an empty string.
    MOCK_METHOD(ApiResult<Team>, createTeam,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<Team>, renameTeam,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<TeamMember>>, listTeamMembers,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<TeamMember>, addTeamMember,
                (const std::string&, const std::string&, const std::string&), (override));
    // Takes the member's user id, such as "u-2", which the remove command finds through
    // listTeamMembers.
    MOCK_METHOD(void, removeTeamMember,
                (const std::string&, const std::string&, const std::string&), (override));
};

}  // namespace velmora::velm::application::testing
