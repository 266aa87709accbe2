#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"
#include "infrastructure/http/run_json.hpp"

namespace velmora::velm::infrastructure::http {

using port::HttpMethod;
using records::ApiResult;

namespace {

std::string executionPath(const std::string& executionId) {
    return "/api/executions/" + encodePathSegment(executionId);
}

std::string pipelineExecutionsPath(const std::string& pipelineId) {
    return "/api/pipeline/" + encodePathSegment(pipelineId) + "/executions";
}

}  // namespace

ApiResult<records::Execution> HttpVelmoraGateway::startExecution(const std::string& pipelineId) {
    requireIdentifiers({pipelineId});
    return decodeRecord(executeRequest(HttpMethod::POST, pipelineExecutionsPath(pipelineId), ""),
                        decodeExecution);
}

ApiResult<std::vector<records::Execution>> HttpVelmoraGateway::listExecutions() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/executions", ""), decodeExecution);
}

ApiResult<std::vector<records::Execution>> HttpVelmoraGateway::listPipelineExecutions(
    const std::string& pipelineId) {
    requireIdentifiers({pipelineId});
    return decodeList(executeRequest(HttpMethod::GET, pipelineExecutionsPath(pipelineId), ""),
                      decodeExecution);
}

ApiResult<records::Execution> HttpVelmoraGateway::getExecution(const std::string& executionId) {
    requireIdentifiers({executionId});
    return decodeRecord(executeRequest(HttpMethod::GET, executionPath(executionId), ""),
                        decodeExecution);
}

ApiResult<std::vector<records::ExecutionLogEntry>> HttpVelmoraGateway::getExecutionLogs(
    const std::string& executionId) {
    requireIdentifiers({executionId});
    return decodeList(executeRequest(HttpMethod::GET, executionPath(executionId) + "/logs", ""),
                      decodeExecutionLogEntry);
}

ApiResult<std::vector<records::TestReport>> HttpVelmoraGateway::getExecutionTestReports(
    const std::string& executionId) {
    requireIdentifiers({executionId});
    return decodeList(
        executeRequest(HttpMethod::GET, executionPath(executionId) + "/test-reports", ""),
        decodeTestReport);
}

void HttpVelmoraGateway::stopExecution(const std::string& executionId) {
    requireIdentifiers({executionId});
    executeRequest(HttpMethod::POST, executionPath(executionId) + "/stop", "");
}

ApiResult<records::DashboardStats> HttpVelmoraGateway::getDashboardStats() {
    return decodeRecord(executeRequest(HttpMethod::GET, "/api/dashboard/stats", ""),
                        decodeDashboardStats);
}

ApiResult<std::vector<records::RecentActivity>> HttpVelmoraGateway::getRecentActivity() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/dashboard/recent-activity", ""),
                      decodeRecentActivity);
}

ApiResult<std::vector<records::PipelineStatus>> HttpVelmoraGateway::getPipelinesStatus() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/dashboard/pipelines-status", ""),
                      decodePipelineStatus);
}

}  // namespace velmora::velm::infrastructure::http
