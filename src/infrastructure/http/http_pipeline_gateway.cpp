#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/pipeline_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

json optionalText(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

class HttpPipelineGateway final : public port::PipelineGateway {
  public:
    explicit HttpPipelineGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<std::vector<records::Pipeline>> listPipelines() override {
        return decodeList(calls_.send({GET, "/api/pipeline/list/simple"}), decodePipeline);
    }

    ApiResult<records::Pipeline> getPipeline(const std::string& pipelineId) override {
        return decodeRecord(calls_.send({GET, "/api/pipeline/{}"}, {pipelineId}), decodePipeline);
    }

    ApiResult<records::Pipeline> createPipeline(const std::string& name,
                                                const std::string& projectId) override {
        const std::string body = serializeBody(json{{"name", name}, {"projectId", projectId}});
        return decodeRecord(calls_.send({POST, "/api/pipeline"}, {}, body), decodePipeline);
    }

    void setPipelineSecretGroup(const std::string& pipelineId,
                                const std::optional<std::string>& secretGroupId) override {
        const std::string body =
            serializeBody(json{{"secretGroupId", optionalText(secretGroupId)}});
        calls_.send({PUT, "/api/pipeline/{}/secret-group"}, {pipelineId}, body);
    }

    void setPipelineVariableGroup(const std::string& pipelineId,
                                  const std::optional<std::string>& variableGroupId) override {
        const std::string body =
            serializeBody(json{{"variableGroupId", optionalText(variableGroupId)}});
        calls_.send({PUT, "/api/pipeline/{}/variable-group"}, {pipelineId}, body);
    }

    void setPipelineContinueOnError(const std::string& pipelineId, bool continueOnError) override {
        const std::string body = serializeBody(json{{"continueOnError", continueOnError}});
        calls_.send({PUT, "/api/pipeline/{}/continue-on-error"}, {pipelineId}, body);
    }

    void setPipelineRunner(const std::string& pipelineId,
                           const std::string& runnerProfileCode) override {
        const std::string body = serializeBody(json{{"runnerProfileCode", runnerProfileCode}});
        calls_.send({PUT, "/api/v1/pipelines/{}/runner"}, {pipelineId}, body);
    }

    void deletePipeline(const std::string& pipelineId) override {
        calls_.send({DELETE, "/api/pipeline/{}"}, {pipelineId});
    }

    ApiResult<records::SourceValidation> validatePipelineSource(
        const std::string& source) override {
        const std::string body = serializeBody(json{{"source", source}});
        return decodeRecord(calls_.send({POST, "/api/pipeline/validate-source"}, {}, body),
                            decodeSourceValidation);
    }

    ApiResult<records::PipelineEditorState> getPipelineEditor(
        const std::string& pipelineId) override {
        return decodeRecord(calls_.send({GET, "/api/pipeline/{}/editor"}, {pipelineId}),
                            decodePipelineEditorState);
    }

    ApiResult<records::PullRequest> createPipelinePullRequest(const std::string& pipelineId,
                                                              const std::string& title,
                                                              const std::string& description,
                                                              const std::string& branch,
                                                              const std::string& source) override {
        const std::string body = serializeBody(json{{"branch", branch},
                                                    {"description", description},
                                                    {"source", source},
                                                    {"title", title}});
        return decodeRecord(
            calls_.send({POST, "/api/pipeline/{}/pull-request"}, {pipelineId}, body),
            decodePullRequest);
    }

    ApiResult<records::PullRequest> updatePipelinePullRequest(const std::string& pipelineId,
                                                              const std::string& pullRequestId,
                                                              const std::string& title,
                                                              const std::string& source) override {
        const std::string body = serializeBody(
            json{{"pullRequestId", pullRequestId}, {"source", source}, {"title", title}});
        return decodeRecord(
            calls_.send({POST, "/api/pipeline/{}/pull-request"}, {pipelineId}, body),
            decodePullRequest);
    }

    ApiResult<std::vector<records::PullRequest>> listPullRequests(
        const std::string& repositoryId, const std::string& status) override {
        return wholeList<records::PullRequest>(
            [&](auto& sink) { return listPullRequests(repositoryId, status, sink); });
    }

    std::string listPullRequests(const std::string& repositoryId, const std::string& status,
                                 port::ListSink<records::PullRequest>& sink) override {
        const std::string query = status.empty() ? "" : buildQuery({{"status", status}});
        return decodeList(
            calls_.send({GET, "/api/repositories/{}/pulls"}, {repositoryId}, {}, query),
            decodePullRequest, sink);
    }

    ApiResult<records::PullRequestDetail> getPullRequest(
        const std::string& pullRequestId) override {
        return decodeRecord(calls_.send({GET, "/api/pulls/{}"}, {pullRequestId}),
                            decodePullRequestDetail);
    }

    ApiResult<records::PullRequest> mergePullRequest(const std::string& pullRequestId,
                                                     const std::string& message) override {
        const std::string body = serializeBody(json{{"message", message}});
        return decodeRecord(calls_.send({POST, "/api/pulls/{}/merge"}, {pullRequestId}, body),
                            decodePullRequest);
    }

    ApiResult<records::PullRequest> closePullRequest(const std::string& pullRequestId) override {
        return decodeRecord(calls_.send({POST, "/api/pulls/{}/close"}, {pullRequestId}),
                            decodePullRequest);
    }

    ApiResult<records::PipelineEditorState> commitPipelineSource(
        const std::string& pipelineId, const std::string& source, const std::string& message,
        const std::string& expectedCommitSha) override {
        const std::string body =
            serializeBody(json{{"expectedCommitSha", textOrNull(expectedCommitSha)},
                               {"message", message},
                               {"source", source}});
        return decodeRecord(calls_.send({POST, "/api/pipeline/{}/commit"}, {pipelineId}, body),
                            decodePipelineEditorState);
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::PipelineGateway> makeHttpPipelineGateway(ServiceCalls& calls) {
    return std::make_unique<HttpPipelineGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
