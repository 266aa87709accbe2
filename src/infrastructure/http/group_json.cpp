/*
 * Decodes variable groups and secret groups along with their entries. Both public group decoders
 * hand their list key, list member and entry decoder to one shared template, which reads the
 * common fields.
 */
#include "infrastructure/http/group_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

namespace {

// The two kinds of group differ only in their entry list.
template <typename Group, typename Entry>
Group decodeGroup(const json& value, const char* entriesKey, std::vector<Entry> Group::*entries,
                  Entry (*decodeEntry)(const json&)) {
    // Filled by assignment because the entry list is reached through a member pointer, which a
    // designated initializer cannot name.
    Group group;
    group.id = readText(value, "id");
    group.name = readText(value, "name");
    group.description = readText(value, "description");
    group.ownerId = readText(value, "ownerId");
    group.*entries = readArrayList(value, entriesKey, decodeEntry);
    group.created = readText(value, "created");
    group.updated = readText(value, "updated");
    return group;
}

}  // namespace

Variable decodeVariable(const json& value) {
    return Variable{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .value = readText(value, "value"),
    };
}

VariableGroup decodeVariableGroup(const json& value) {
    // Group and Entry are deduced from the member pointer, here VariableGroup and Variable, so the
    // entry decoder has to return that same entry type.
    return decodeGroup(value, "variables", &VariableGroup::variables, decodeVariable);
}

// A secret entry carries no value, just a configured flag, so code that writes the list back has
// no stored value to send.
SecretEntry decodeSecretEntry(const json& value) {
    return SecretEntry{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .configured = readFlag(value, "configured"),
    };
}

SecretGroup decodeSecretGroup(const json& value) {
    return decodeGroup(value, "secrets", &SecretGroup::secrets, decodeSecretEntry);
}

}  // namespace velmora::velm::infrastructure::http
