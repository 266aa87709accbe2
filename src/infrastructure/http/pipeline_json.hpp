#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/pipeline.hpp"

namespace velmora::velm::infrastructure::http {

application::port::Pipeline decodePipeline(const nlohmann::json& value);
application::port::Diagnostic decodeDiagnostic(const nlohmann::json& value);
application::port::SourceValidation decodeSourceValidation(const nlohmann::json& value);
/// Requires the member "source"; its absence fails with the JSON library's key error.
application::port::PipelineEditorState decodePipelineEditorState(const nlohmann::json& value);
application::port::PullRequest decodePullRequest(const nlohmann::json& value);
application::port::PullRequestDetail decodePullRequestDetail(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
