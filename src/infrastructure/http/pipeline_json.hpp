#pragma once

#include <nlohmann/json.hpp>

#include "records/pipeline.hpp"

namespace velmora::velm::infrastructure::http {

records::Pipeline decodePipeline(const nlohmann::json& value);
records::Diagnostic decodeDiagnostic(const nlohmann::json& value);
records::SourceValidation decodeSourceValidation(const nlohmann::json& value);
/// Requires the member "source"; its absence fails with the JSON library's key error.
records::PipelineEditorState decodePipelineEditorState(const nlohmann::json& value);
records::PullRequest decodePullRequest(const nlohmann::json& value);
records::PullRequestDetail decodePullRequestDetail(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
