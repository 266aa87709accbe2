#include "infrastructure/http/pipeline_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

template <typename Value>
Pipeline DecodePipeline::operator()(const Value& value) const {
    return Pipeline{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .projectId = readText(value, "projectId"),
        .projectName = readText(value, "projectName"),
        .lastStatus = readText(value, "lastStatus"),
        .secretGroupId = readOptionalText(value, "secretGroupId"),
        .variableGroupId = readOptionalText(value, "variableGroupId"),
        .continueOnError = readFlag(value, "continueOnError"),
    };
}
template Pipeline DecodePipeline::operator()(const json&) const;
template Pipeline DecodePipeline::operator()(const ListElement&) const;

Diagnostic decodeDiagnostic(const json& value) {
    return Diagnostic{
        .code = readText(value, "code"),
        .message = readText(value, "message"),
        .startLine = readNumber<std::int32_t>(value, "startLine"),
        .startColumn = readNumber<std::int32_t>(value, "startColumn"),
    };
}

SourceValidation decodeSourceValidation(const json& value) {
    return SourceValidation{
        .valid = readFlag(value, "valid"),
        .diagnostics = readArrayList(value, "diagnostics", decodeDiagnostic),
    };
}

PipelineEditorState decodePipelineEditorState(const json& value) {
    // "source" is looked up first so that a reply that is not an object reports at() and a
    // reply without it names the missing key.
    const json& source = value.at("source");
    return PipelineEditorState{
        .revision = readNumber<std::uint64_t>(value, "revision"),
        .validSource = readText(source, "validSource"),
        .draftSource = readOptionalText(source, "draftSource"),
        .status = readText(source, "status"),
        .commitSha = readOptionalText(value, "commitSha"),
        .dirty = readFlag(value, "dirty"),
        .diagnostics = readArrayList(value, "diagnostics", decodeDiagnostic),
    };
}

template <typename Value>
PullRequest DecodePullRequest::operator()(const Value& value) const {
    return PullRequest{
        .id = readText(value, "id"),
        .number = readNumber<std::int64_t>(value, "number"),
        .title = readText(value, "title"),
        .status = readText(value, "status"),
        .sourceBranch = readText(value, "sourceBranch"),
        .targetBranch = readText(value, "targetBranch"),
        .headCommitSha = readText(value, "headCommitSha"),
        .created = readText(value, "created"),
    };
}
template PullRequest DecodePullRequest::operator()(const json&) const;
template PullRequest DecodePullRequest::operator()(const ListElement&) const;

PullRequestDetail decodePullRequestDetail(const json& value) {
    PullRequestDetail detail;
    static_cast<PullRequest&>(detail) = decodePullRequest(value);
    detail.description = readText(value, "description");
    detail.baseCommitSha = readText(value, "baseCommitSha");
    detail.mergeCommitSha = readText(value, "mergeCommitSha");
    detail.authorName = readText(value, "authorName");
    detail.mergedByName = readText(value, "mergedByName");
    detail.mergedAt = readText(value, "mergedAt");
    detail.diff = readText(value, "diff");
    return detail;
}

}  // namespace velmora::velm::infrastructure::http
