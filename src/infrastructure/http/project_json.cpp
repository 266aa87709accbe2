#include "infrastructure/http/project_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

template <typename Value>
Project DecodeProject::operator()(const Value& value) const {
    return Project{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .repositoryId = readOptionalText(value, "repositoryId"),
        .gitRepositoryUrl = readOptionalText(value, "gitRepositoryUrl"),
        .gitRepositoryStatus = readOptionalText(value, "gitRepositoryStatus"),
        .gitRepositoryEnabled = readFlag(value, "gitRepositoryEnabled"),
        .gitRepositoryInitialized = readFlag(value, "gitRepositoryInitialized"),
    };
}
template Project DecodeProject::operator()(const json&) const;
template Project DecodeProject::operator()(const ListElement&) const;

namespace {

// Sizes are informative only, so anything but a non-negative integer is ignored.
std::optional<std::uint64_t> readSize(const json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto member = value.find("size");
    if (member == value.end() || !member->is_number_integer()) {
        return std::nullopt;
    }
    if (member->is_number_unsigned()) {
        return member->get<std::uint64_t>();
    }
    const auto size = member->get<std::int64_t>();
    return size < 0 ? std::nullopt : std::optional<std::uint64_t>(size);
}

}  // namespace

RepositoryTreeEntry decodeRepositoryTreeEntry(const json& value) {
    return RepositoryTreeEntry{
        .name = readText(value, "name"),
        .path = readText(value, "path"),
        .type = readText(value, "type"),
        .size = readSize(value),
    };
}

RepositoryTree decodeRepositoryTree(const json& value) {
    return RepositoryTree{
        .entries = readWalkedList(value, "entries", decodeRepositoryTreeEntry),
    };
}

ActionOutput decodeActionOutput(const json& value) {
    return ActionOutput{
        .name = readText(value, "name"),
        .type = readText(value, "type"),
        .description = readText(value, "description"),
    };
}

Action decodeAction(const json& value) {
    return Action{
        .code = readText(value, "code"),
        .displayName = readText(value, "displayName"),
        .description = readText(value, "description"),
        .icon = readText(value, "icon"),
        .category = readText(value, "category"),
        .formId = readText(value, "formId"),
        .outputs = readWalkedList(value, "outputs", decodeActionOutput),
    };
}

json encodeProjectUpdate(const ProjectUpdate& update) {
    json body = json::object();
    if (update.name) {
        body["name"] = *update.name;
    }
    if (update.description) {
        body["description"] = *update.description;
    }
    if (update.prValidationPipelineId) {
        body["prValidationPipelineId"] = *update.prValidationPipelineId;
    }
    if (update.requirePullRequest) {
        body["requirePullRequest"] = *update.requirePullRequest;
    }
    if (update.requireOrvikFindingsResolved) {
        body["requireOrvikFindingsResolved"] = *update.requireOrvikFindingsResolved;
    }
    return body;
}

}  // namespace velmora::velm::infrastructure::http
