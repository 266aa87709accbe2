#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
#include "records/api_result.hpp"
#include "records/pipeline.hpp"

namespace velmora::velm::application::port {

/// Pipelines, their source, and pull requests.
class PipelineGateway {
  public:
    virtual ~PipelineGateway() = default;

    virtual records::ApiResult<std::vector<records::Pipeline>> listPipelines() = 0;
    virtual records::ApiResult<records::Pipeline> getPipeline(const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::Pipeline> createPipeline(const std::string& name,
                                                                 const std::string& projectId) = 0;
    virtual void setPipelineSecretGroup(const std::string& pipelineId,
                                        const std::optional<std::string>& secretGroupId) = 0;
    virtual void setPipelineVariableGroup(const std::string& pipelineId,
                                          const std::optional<std::string>& variableGroupId) = 0;
    virtual void setPipelineContinueOnError(const std::string& pipelineId,
                                            bool continueOnError) = 0;
    virtual void setPipelineRunner(const std::string& pipelineId,
                                   const std::string& runnerProfileCode) = 0;
    virtual void deletePipeline(const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::SourceValidation> validatePipelineSource(
        const std::string& source) = 0;
    virtual records::ApiResult<records::PipelineEditorState> getPipelineEditor(
        const std::string& pipelineId) = 0;
    virtual records::ApiResult<records::PullRequest> createPipelinePullRequest(
        const std::string& pipelineId, const std::string& title, const std::string& description,
        const std::string& branch, const std::string& source) = 0;
    virtual records::ApiResult<records::PullRequest> updatePipelinePullRequest(
        const std::string& pipelineId, const std::string& pullRequestId, const std::string& title,
        const std::string& source) = 0;
    /// An empty status lists pull requests of every status.
    virtual records::ApiResult<std::vector<records::PullRequest>> listPullRequests(
        const std::string& repositoryId, const std::string& status) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listPullRequests(const std::string& repositoryId, const std::string& status,
                                         ListSink<records::PullRequest>& sink) {
        return putInto(sink, listPullRequests(repositoryId, status));
    }
    virtual records::ApiResult<records::PullRequestDetail> getPullRequest(
        const std::string& pullRequestId) = 0;
    virtual records::ApiResult<records::PullRequest> mergePullRequest(
        const std::string& pullRequestId, const std::string& message) = 0;
    virtual records::ApiResult<records::PullRequest> closePullRequest(
        const std::string& pullRequestId) = 0;
    /// An empty expected commit skips the service's concurrency check.
    virtual records::ApiResult<records::PipelineEditorState> commitPipelineSource(
        const std::string& pipelineId, const std::string& source, const std::string& message,
        const std::string& expectedCommitSha) = 0;
};

}  // namespace velmora::velm::application::port
