#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/run_json.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using records::ApiResult;
using enum port::HttpMethod;

class HttpRunGateway final : public port::RunGateway {
  public:
    explicit HttpRunGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<records::Execution> startExecution(const std::string& pipelineId) override {
        return decodeRecord(calls_.send({POST, "/api/pipeline/{}/executions"}, {pipelineId}),
                            decodeExecution);
    }

    ApiResult<std::vector<records::Execution>> listExecutions() override {
        return decodeList(calls_.send({GET, "/api/executions"}), decodeExecution);
    }

    ApiResult<std::vector<records::Execution>> listPipelineExecutions(
        const std::string& pipelineId) override {
        return decodeList(calls_.send({GET, "/api/pipeline/{}/executions"}, {pipelineId}),
                          decodeExecution);
    }

    ApiResult<records::Execution> getExecution(const std::string& executionId) override {
        return decodeRecord(calls_.send({GET, "/api/executions/{}"}, {executionId}),
                            decodeExecution);
    }

    ApiResult<std::vector<records::ExecutionLogEntry>> getExecutionLogs(
        const std::string& executionId) override {
        return wholeList<records::ExecutionLogEntry>(
            [&](auto& sink) { return getExecutionLogs(executionId, sink); });
    }

    std::string getExecutionLogs(const std::string& executionId,
                                 port::ListSink<records::ExecutionLogEntry>& sink) override {
        return decodeList(calls_.send({GET, "/api/executions/{}/logs"}, {executionId}),
                          decodeExecutionLogEntry, sink);
    }

    ApiResult<std::vector<records::TestReport>> getExecutionTestReports(
        const std::string& executionId) override {
        return wholeList<records::TestReport>(
            [&](auto& sink) { return getExecutionTestReports(executionId, sink); });
    }

    std::string getExecutionTestReports(const std::string& executionId,
                                        port::ListSink<records::TestReport>& sink) override {
        return decodeList(calls_.send({GET, "/api/executions/{}/test-reports"}, {executionId}),
                          decodeTestReport, sink);
    }

    void stopExecution(const std::string& executionId) override {
        calls_.send({POST, "/api/executions/{}/stop"}, {executionId});
    }

    ApiResult<records::DashboardStats> getDashboardStats() override {
        return decodeRecord(calls_.send({GET, "/api/dashboard/stats"}), decodeDashboardStats);
    }

    ApiResult<std::vector<records::RecentActivity>> getRecentActivity() override {
        return wholeList<records::RecentActivity>(
            [&](auto& sink) { return getRecentActivity(sink); });
    }

    std::string getRecentActivity(port::ListSink<records::RecentActivity>& sink) override {
        return decodeList(calls_.send({GET, "/api/dashboard/recent-activity"}),
                          decodeRecentActivity, sink);
    }

    ApiResult<std::vector<records::PipelineStatus>> getPipelinesStatus() override {
        return wholeList<records::PipelineStatus>(
            [&](auto& sink) { return getPipelinesStatus(sink); });
    }

    std::string getPipelinesStatus(port::ListSink<records::PipelineStatus>& sink) override {
        return decodeList(calls_.send({GET, "/api/dashboard/pipelines-status"}),
                          decodePipelineStatus, sink);
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::RunGateway> makeHttpRunGateway(ServiceCalls& calls) {
    return std::make_unique<HttpRunGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
