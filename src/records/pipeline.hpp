/*
 * Holds plain data for pipelines, source checks, editor state and pull requests, with no logic
 * beyond defaulted equality. Diagnostics are the shared piece: a validation result and an editor
 * state each own a list of them by value, and two lists are equal only in the same order. Optional
 * members keep an absent value apart from an empty string, and comparison respects that.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::velm::records {

struct Pipeline {
    std::string id;
    std::string name;
    std::string projectId;
    std::string projectName;
    std::string lastStatus;
    std::optional<std::string> secretGroupId;
    std::optional<std::string> variableGroupId;
    bool continueOnError = false;

    bool operator==(const Pipeline&) const = default;
};

struct Diagnostic {
    std::string code;
    std::string message;
    std::int32_t startLine = 0;
    std::int32_t startColumn = 0;

    bool operator==(const Diagnostic&) const = default;
};

struct SourceValidation {
    bool valid = false;
    std::vector<Diagnostic> diagnostics;

    bool operator==(const SourceValidation&) const = default;
};

struct PipelineEditorState {
    std::uint64_t revision = 0;
    std::string validSource;
    std::optional<std::string> draftSource;
    std::string status;
    std::optional<std::string> commitSha;
    bool dirty = false;
    std::vector<Diagnostic> diagnostics;

    bool operator==(const PipelineEditorState&) const = default;
};

struct PullRequest {
    std::string id;
    std::int64_t number = 0;
    std::string title;
    std::string status;
    std::string sourceBranch;
    std::string targetBranch;
    std::string headCommitSha;
    std::string created;

    bool operator==(const PullRequest&) const = default;
};

// Inherits the summary fields, so a detail can stand in for its base but loses the members below
// when copied into one. The defaulted comparison covers the base part too.
struct PullRequestDetail : PullRequest {
    std::string description;
    std::string baseCommitSha;
    std::string mergeCommitSha;
    std::string authorName;
    std::string mergedByName;
    std::string mergedAt;
    std::string diff;

    bool operator==(const PullRequestDetail&) const = default;
};

}  // namespace velmora::velm::records
