/*
 * Turns records into JSON objects, one overload per record type, each replacing whatever the
 * target held. nlohmann::json finds the overloads by argument type, so an action's outputs convert
 * through the overload for a single output. Absent optionals are written as null, which keeps the
 * set of keys the same for each record of a type.
 */
#include "records/record_json.hpp"

#include <optional>
#include <string>

namespace velmora::velm::records {
namespace {

// Absent text is null, as the service sends it.
nlohmann::json orNull(const std::optional<std::string>& value) {
    // Both branches have to be nlohmann::json to give the conditional one type. A
    // default-constructed value is null, so an absent id prints null while a present but empty one
    // prints "".
    return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace

void to_json(nlohmann::json& json, const User& user) {
    json = {{"email", user.email}, {"handle", user.handle}, {"id", user.id}, {"name", user.name}};
}

void to_json(nlohmann::json& json, const Workspace& workspace) {
    json = {{"id", workspace.id},
            {"name", workspace.name},
            {"personal", workspace.personal},
            {"role", workspace.role},
            {"slug", workspace.slug}};
}

void to_json(nlohmann::json& json, const Execution& run) {
    // The execution number is tested for presence, not for its value, so run 0 prints 0 and an
    // absent number prints null. orNull takes text and cannot serve here.
    json = {{"completedAt", run.completedAt},
            {"errorMessage", run.errorMessage},
            {"executionNumber",
             run.executionNumber ? nlohmann::json(*run.executionNumber) : nlohmann::json()},
            {"id", run.id},
            {"pipelineId", run.pipelineId},
            {"pipelineName", run.pipelineName},
            {"startedAt", run.startedAt},
            {"status", run.status}};
}

void to_json(nlohmann::json& json, const Pipeline& pipeline) {
    json = {{"continueOnError", pipeline.continueOnError},
            {"id", pipeline.id},
            {"lastStatus", pipeline.lastStatus},
            {"name", pipeline.name},
            {"projectId", pipeline.projectId},
            {"projectName", pipeline.projectName},
            {"secretGroupId", orNull(pipeline.secretGroupId)},
            {"variableGroupId", orNull(pipeline.variableGroupId)}};
}

void to_json(nlohmann::json& json, const ActionOutput& output) {
    json = {{"description", output.description}, {"name", output.name}, {"type", output.type}};
}

void to_json(nlohmann::json& json, const Action& action) {
    // The vector converts element by element; an action without outputs gives an empty array, not
    // null.
    json = {{"category", action.category},       {"code", action.code},
            {"description", action.description}, {"displayName", action.displayName},
            {"formId", action.formId},           {"icon", action.icon},
            {"outputs", action.outputs}};
}

}  // namespace velmora::velm::records
