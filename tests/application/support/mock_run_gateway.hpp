/*
 * Scripts replies about executions, their logs and test reports, and the dashboard figures. A test
 * prepares the ApiResult values first, then runs the command, which reaches them through runs()
 * when the mock is a MockGateways family.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/run_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockRunGateway : public RunGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockRunGateway();
    ~MockRunGateway() override;

    MOCK_METHOD(ApiResult<Execution>, startExecution, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Execution>>, listExecutions, (), (override));
    // Returns the same type as listExecutions, so the reply alone cannot show which listing was
    // used; the expectation on the method name does.
    MOCK_METHOD(ApiResult<std::vector<Execution>>, listPipelineExecutions, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<Execution>, getExecution, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<ExecutionLogEntry>>, getExecutionLogs, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<TestReport>>, getExecutionTestReports, (const std::string&),
                (override));
    // Returns void, so a matching call needs no action.
    MOCK_METHOD(void, stopExecution, (const std::string&), (override));
    MOCK_METHOD(ApiResult<DashboardStats>, getDashboardStats, (), (override));
    MOCK_METHOD(ApiResult<std::vector<RecentActivity>>, getRecentActivity, (), (override));
    MOCK_METHOD(ApiResult<std::vector<PipelineStatus>>, getPipelinesStatus, (), (override));
};

}  // namespace velmora::velm::application::testing
