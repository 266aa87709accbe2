#include "infrastructure/http/deployment_json.hpp"

#include <stdexcept>

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

template <typename Value>
DeploymentAgent DecodeDeploymentAgent::operator()(const Value& value) const {
    return DeploymentAgent{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .status = readText(value, "status"),
        .lastSeenAt = readText(value, "lastSeenAt"),
        .certificateExpiresAt = readText(value, "certificateExpiresAt"),
        .agentVersion = readText(value, "agentVersion"),
    };
}
template DeploymentAgent DecodeDeploymentAgent::operator()(const json&) const;
template DeploymentAgent DecodeDeploymentAgent::operator()(const ListElement&) const;

EnrollmentToken decodeEnrollmentToken(const json& value) {
    return EnrollmentToken{
        .token = readText(value, "token"),
        .expiresAt = readText(value, "expiresAt"),
    };
}

template <typename Value>
DeploymentTarget DecodeDeploymentTarget::operator()(const Value& value) const {
    return DeploymentTarget{
        .id = readText(value, "id"),
        .agentId = readOptionalText(value, "agentId"),
        .agentName = readText(value, "agentName"),
        .name = readText(value, "name"),
        .referenceName = readText(value, "referenceName"),
        .targetKind = readText(value, "targetKind"),
        .updateStrategy = readText(value, "updateStrategy"),
        .configuration = readJsonText(value, "configuration", json::object()),
        .revision = readNumber<std::int32_t>(value, "revision"),
        .enabled = readFlag(value, "enabled"),
        .created = readText(value, "created"),
        .updated = readText(value, "updated"),
    };
}
template DeploymentTarget DecodeDeploymentTarget::operator()(const json&) const;
template DeploymentTarget DecodeDeploymentTarget::operator()(const ListElement&) const;

json encodeDeploymentTargetDraft(const DeploymentTargetDraft& draft) {
    json configuration = json::parse(draft.configuration, nullptr, false);
    if (!configuration.is_object()) {
        throw std::invalid_argument("deployment target configuration must be a JSON object");
    }
    return json{
        {"agentId", draft.agentId ? json(*draft.agentId) : json(nullptr)},
        {"configuration", std::move(configuration)},
        {"name", draft.name},
        {"referenceName", draft.referenceName},
        {"targetKind", draft.targetKind},
        {"updateStrategy", draft.updateStrategy},
    };
}

}  // namespace velmora::velm::infrastructure::http
