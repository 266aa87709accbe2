/*
 * Scripts the pipeline side of the service: pipeline settings, source validation and editing, and
 * pull requests. The settings operations return void, so a test checks them by their arguments and
 * call counts, while the others hand back a prepared ApiResult. MockGateways exposes the mock
 * through pipelines().
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/pipeline_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockPipelineGateway : public PipelineGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockPipelineGateway();
    ~MockPipelineGateway() override;

    MOCK_METHOD(ApiResult<std::vector<Pipeline>>, listPipelines, (), (override));
    MOCK_METHOD(ApiResult<Pipeline>, getPipeline, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Pipeline>, createPipeline, (const std::string&, const std::string&),
                (override));
    // The optional has two distinct "no text" values: std::nullopt and an engaged empty string.
    // They compare unequal, so an expectation must name the one the command is meant to send.
    MOCK_METHOD(void, setPipelineSecretGroup,
                (const std::string&, const std::optional<std::string>&), (override));
    MOCK_METHOD(void, setPipelineVariableGroup,
                (const std::string&, const std::optional<std::string>&), (override));
    MOCK_METHOD(void, setPipelineContinueOnError, (const std::string&, bool), (override));
    MOCK_METHOD(void, setPipelineRunner, (const std::string&, const std::string&), (override));
    MOCK_METHOD(void, deletePipeline, (const std::string&), (override));
    MOCK_METHOD(ApiResult<SourceValidation>, validatePipelineSource, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<PipelineEditorState>, getPipelineEditor, (const std::string&),
                (override));
    // The parameter list has its own parentheses so that MOCK_METHOD sees its commas as part of
    // one macro argument.
    MOCK_METHOD(ApiResult<PullRequest>, createPipelinePullRequest,
                (const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&),
                (override));
    // One string fewer than createPipelinePullRequest, so argument lists cannot be copied between
    // the two expectations.
    MOCK_METHOD(ApiResult<PullRequest>, updatePipelinePullRequest,
                (const std::string&, const std::string&, const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<PullRequest>>, listPullRequests,
                (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<PullRequestDetail>, getPullRequest, (const std::string&), (override));
    MOCK_METHOD(ApiResult<PullRequest>, mergePullRequest, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<PullRequest>, closePullRequest, (const std::string&), (override));
    MOCK_METHOD(ApiResult<PipelineEditorState>, commitPipelineSource,
                (const std::string&, const std::string&, const std::string&, const std::string&),
                (override));
};

}  // namespace velmora::velm::application::testing
