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
        return decodeList(calls_.send({GET, "/api/executions/{}/logs"}, {executionId}),
                          decodeExecutionLogEntry);
    }

    ApiResult<std::vector<records::TestReport>> getExecutionTestReports(
        const std::string& executionId) override {
        return decodeList(calls_.send({GET, "/api/executions/{}/test-reports"}, {executionId}),
                          decodeTestReport);
    }

    void stopExecution(const std::string& executionId) override {
        calls_.send({POST, "/api/executions/{}/stop"}, {executionId});
    }

    ApiResult<records::DashboardStats> getDashboardStats() override {
        return decodeRecord(calls_.send({GET, "/api/dashboard/stats"}), decodeDashboardStats);
    }

    ApiResult<std::vector<records::RecentActivity>> getRecentActivity() override {
        return decodeList(calls_.send({GET, "/api/dashboard/recent-activity"}),
                          decodeRecentActivity);
    }

    ApiResult<std::vector<records::PipelineStatus>> getPipelinesStatus() override {
        return decodeList(calls_.send({GET, "/api/dashboard/pipelines-status"}),
                          decodePipelineStatus);
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::RunGateway> makeHttpRunGateway(ServiceCalls& calls) {
    return std::make_unique<HttpRunGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
