#pragma once

#include <string>
#include <vector>

#include "records/api_result.hpp"
#include "records/dashboard.hpp"
#include "records/run.hpp"

namespace velmora::velm::application::port {

/// Pipeline runs, their logs and test reports, and the dashboard's figures.
class RunGateway {
  public:
    virtual ~RunGateway() = default;

    virtual records::ApiResult<records::Execution> startExecution(
        const std::string& pipelineId) = 0;
    virtual records::ApiResult<std::vector<records::Execution>> listExecutions() = 0;
    virtual records::ApiResult<std::vector<records::Execution>> listPipelineExecutions(
        const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::Execution> getExecution(const std::string& executionId) = 0;
    virtual records::ApiResult<std::vector<records::ExecutionLogEntry>> getExecutionLogs(
        const std::string& executionId) = 0;
    virtual records::ApiResult<std::vector<records::TestReport>> getExecutionTestReports(
        const std::string& executionId) = 0;
    virtual void stopExecution(const std::string& executionId) = 0;
    virtual records::ApiResult<records::DashboardStats> getDashboardStats() = 0;
    virtual records::ApiResult<std::vector<records::RecentActivity>> getRecentActivity() = 0;
    virtual records::ApiResult<std::vector<records::PipelineStatus>> getPipelinesStatus() = 0;
};

}  // namespace velmora::velm::application::port
