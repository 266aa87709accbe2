#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/pipeline_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

std::string pipelinePath(const std::string& pipelineId) {
    return "/api/pipeline/" + encodePathSegment(pipelineId);
}

std::string pullPath(const std::string& pullRequestId) {
    return "/api/pulls/" + encodePathSegment(pullRequestId);
}

json optionalText(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

}  // namespace

ApiResult<std::vector<records::Pipeline>> HttpVelmoraGateway::listPipelines() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/pipeline/list/simple", ""),
                      decodePipeline);
}

ApiResult<records::Pipeline> HttpVelmoraGateway::getPipeline(const std::string& pipelineId) {
    requireIdentifiers({pipelineId});
    return decodeRecord(executeRequest(HttpMethod::GET, pipelinePath(pipelineId), ""),
                        decodePipeline);
}

ApiResult<records::Pipeline> HttpVelmoraGateway::createPipeline(const std::string& name,
                                                                const std::string& projectId) {
    const std::string body = serializeBody(json{{"name", name}, {"projectId", projectId}});
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/pipeline", body), decodePipeline);
}

void HttpVelmoraGateway::setPipelineSecretGroup(const std::string& pipelineId,
                                                const std::optional<std::string>& secretGroupId) {
    const std::string body = serializeBody(json{{"secretGroupId", optionalText(secretGroupId)}});
    requireIdentifiers({pipelineId});
    executeRequest(HttpMethod::PUT, pipelinePath(pipelineId) + "/secret-group", body);
}

void HttpVelmoraGateway::setPipelineVariableGroup(
    const std::string& pipelineId, const std::optional<std::string>& variableGroupId) {
    const std::string body =
        serializeBody(json{{"variableGroupId", optionalText(variableGroupId)}});
    requireIdentifiers({pipelineId});
    executeRequest(HttpMethod::PUT, pipelinePath(pipelineId) + "/variable-group", body);
}

void HttpVelmoraGateway::setPipelineContinueOnError(const std::string& pipelineId,
                                                    bool continueOnError) {
    const std::string body = serializeBody(json{{"continueOnError", continueOnError}});
    requireIdentifiers({pipelineId});
    executeRequest(HttpMethod::PUT, pipelinePath(pipelineId) + "/continue-on-error", body);
}

void HttpVelmoraGateway::setPipelineRunner(const std::string& pipelineId,
                                           const std::string& runnerProfileCode) {
    const std::string body = serializeBody(json{{"runnerProfileCode", runnerProfileCode}});
    requireIdentifiers({pipelineId});
    executeRequest(HttpMethod::PUT,
                   "/api/v1/pipelines/" + encodePathSegment(pipelineId) + "/runner", body);
}

void HttpVelmoraGateway::deletePipeline(const std::string& pipelineId) {
    requireIdentifiers({pipelineId});
    executeRequest(HttpMethod::DELETE, pipelinePath(pipelineId), "");
}

ApiResult<records::SourceValidation> HttpVelmoraGateway::validatePipelineSource(
    const std::string& source) {
    const std::string body = serializeBody(json{{"source", source}});
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/pipeline/validate-source", body),
                        decodeSourceValidation);
}

ApiResult<records::PipelineEditorState> HttpVelmoraGateway::getPipelineEditor(
    const std::string& pipelineId) {
    requireIdentifiers({pipelineId});
    return decodeRecord(executeRequest(HttpMethod::GET, pipelinePath(pipelineId) + "/editor", ""),
                        decodePipelineEditorState);
}

ApiResult<records::PullRequest> HttpVelmoraGateway::createPipelinePullRequest(
    const std::string& pipelineId, const std::string& title, const std::string& description,
    const std::string& branch, const std::string& source) {
    const std::string body = serializeBody(json{
        {"branch", branch}, {"description", description}, {"source", source}, {"title", title}});
    requireIdentifiers({pipelineId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, pipelinePath(pipelineId) + "/pull-request", body),
        decodePullRequest);
}

ApiResult<records::PullRequest> HttpVelmoraGateway::updatePipelinePullRequest(
    const std::string& pipelineId, const std::string& pullRequestId, const std::string& title,
    const std::string& source) {
    const std::string body =
        serializeBody(json{{"pullRequestId", pullRequestId}, {"source", source}, {"title", title}});
    requireIdentifiers({pipelineId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, pipelinePath(pipelineId) + "/pull-request", body),
        decodePullRequest);
}

ApiResult<std::vector<records::PullRequest>> HttpVelmoraGateway::listPullRequests(
    const std::string& repositoryId, const std::string& status) {
    requireIdentifiers({repositoryId});
    std::string path = "/api/repositories/" + encodePathSegment(repositoryId) + "/pulls";
    if (!status.empty()) {
        path += buildQuery({{"status", status}});
    }
    return decodeList(executeRequest(HttpMethod::GET, path, ""), decodePullRequest);
}

ApiResult<records::PullRequestDetail> HttpVelmoraGateway::getPullRequest(
    const std::string& pullRequestId) {
    requireIdentifiers({pullRequestId});
    return decodeRecord(executeRequest(HttpMethod::GET, pullPath(pullRequestId), ""),
                        decodePullRequestDetail);
}

ApiResult<records::PullRequest> HttpVelmoraGateway::mergePullRequest(
    const std::string& pullRequestId, const std::string& message) {
    const std::string body = serializeBody(json{{"message", message}});
    requireIdentifiers({pullRequestId});
    return decodeRecord(executeRequest(HttpMethod::POST, pullPath(pullRequestId) + "/merge", body),
                        decodePullRequest);
}

ApiResult<records::PullRequest> HttpVelmoraGateway::closePullRequest(
    const std::string& pullRequestId) {
    requireIdentifiers({pullRequestId});
    return decodeRecord(executeRequest(HttpMethod::POST, pullPath(pullRequestId) + "/close", ""),
                        decodePullRequest);
}

ApiResult<records::PipelineEditorState> HttpVelmoraGateway::commitPipelineSource(
    const std::string& pipelineId, const std::string& source, const std::string& message,
    const std::string& expectedCommitSha) {
    const std::string body =
        serializeBody(json{{"expectedCommitSha", textOrNull(expectedCommitSha)},
                           {"message", message},
                           {"source", source}});
    requireIdentifiers({pipelineId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, pipelinePath(pipelineId) + "/commit", body),
        decodePipelineEditorState);
}

}  // namespace velmora::velm::infrastructure::http
