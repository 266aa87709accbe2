#pragma once

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"
#include "records/pipeline.hpp"

namespace velmora::velm::infrastructure::http {

// A decoder that is an object reads a reply value, or a list reply's element as read (see
// decodeElement).
struct DecodePipeline {
    template <typename Value>
    records::Pipeline operator()(const Value& value) const;
};
inline constexpr DecodePipeline decodePipeline;

records::Diagnostic decodeDiagnostic(const nlohmann::json& value);
records::SourceValidation decodeSourceValidation(const nlohmann::json& value);
/// Requires the member "source"; its absence fails with the JSON library's key error.
records::PipelineEditorState decodePipelineEditorState(const nlohmann::json& value);
struct DecodePullRequest {
    template <typename Value>
    records::PullRequest operator()(const Value& value) const;
};
inline constexpr DecodePullRequest decodePullRequest;

records::PullRequestDetail decodePullRequestDetail(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
