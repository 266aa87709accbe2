#include "infrastructure/http/group_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {


using namespace records;

// Braced initialisers evaluate in order, so the first faulty member is the one reported.

Variable decodeVariable(const json& value) {
    return Variable{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .value = readText(value, "value"),
    };
}

VariableGroup decodeVariableGroup(const json& value) {
    return VariableGroup{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .description = readText(value, "description"),
        .ownerId = readText(value, "ownerId"),
        .variables = readArrayList(value, "variables", decodeVariable),
        .created = readText(value, "created"),
        .updated = readText(value, "updated"),
    };
}

SecretEntry decodeSecretEntry(const json& value) {
    return SecretEntry{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .configured = readFlag(value, "configured"),
    };
}

SecretGroup decodeSecretGroup(const json& value) {
    return SecretGroup{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .description = readText(value, "description"),
        .ownerId = readText(value, "ownerId"),
        .secrets = readArrayList(value, "secrets", decodeSecretEntry),
        .created = readText(value, "created"),
        .updated = readText(value, "updated"),
    };
}

}  // namespace velmora::velm::infrastructure::http
