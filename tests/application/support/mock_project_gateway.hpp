/*
 * Scripts replies about projects, their repositories and the available actions. MockGateways hands
 * it out from projects() as a ProjectGateway, so commands see the port and tests see the mock.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/project_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockProjectGateway : public ProjectGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockProjectGateway();
    ~MockProjectGateway() override;

    MOCK_METHOD(ApiResult<std::vector<Project>>, listProjects, (), (override));
    MOCK_METHOD(ApiResult<Project>, getProject, (const std::string&), (override));
    // A string literal converts implicitly to bool, so a literal passed second by mistake compiles
    // and arrives as true. Match the flag explicitly.
    MOCK_METHOD(ApiResult<Project>, createProject, (const std::string&, bool), (override));
    MOCK_METHOD(ApiResult<Project>, updateProject, (const std::string&, const ProjectUpdate&),
                (override));
    MOCK_METHOD(void, deleteProject, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Project>, enableGitRepository, (const std::string&), (override));
    MOCK_METHOD(ApiResult<RepositoryTree>, listRepositoryTree,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Action>>, listActions, (), (override));
};

}  // namespace velmora::velm::application::testing
