#pragma once

#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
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
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string getExecutionLogs(const std::string& executionId,
                                         ListSink<records::ExecutionLogEntry>& sink) {
        return putInto(sink, getExecutionLogs(executionId));
    }
    virtual records::ApiResult<std::vector<records::TestReport>> getExecutionTestReports(
        const std::string& executionId) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string getExecutionTestReports(const std::string& executionId,
                                                ListSink<records::TestReport>& sink) {
        return putInto(sink, getExecutionTestReports(executionId));
    }
    virtual void stopExecution(const std::string& executionId) = 0;
    virtual records::ApiResult<records::DashboardStats> getDashboardStats() = 0;
    virtual records::ApiResult<std::vector<records::RecentActivity>> getRecentActivity() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string getRecentActivity(ListSink<records::RecentActivity>& sink) {
        return putInto(sink, getRecentActivity());
    }
    virtual records::ApiResult<std::vector<records::PipelineStatus>> getPipelinesStatus() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string getPipelinesStatus(ListSink<records::PipelineStatus>& sink) {
        return putInto(sink, getPipelinesStatus());
    }
};

}  // namespace velmora::velm::application::port
