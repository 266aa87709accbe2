#include <optional>
#include <stdexcept>
#include <string_view>

#include "infrastructure/http/group_json.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

// Variable and secret groups are the same resource on the wire but for their path, the key of
// their entry list, the record they decode to and what a kept entry sends back.
template <typename Group, typename Entry>
struct GroupKind {
    std::string_view collection;
    std::string_view entriesKey;
    std::string_view entryNoun;
    std::vector<Entry> Group::*entries;
    Group (*decode)(const json&);
    json (*keptValue)(const Entry&);
};

const GroupKind<records::VariableGroup, records::Variable> kVariableGroups{
    "/api/variable-groups",
    "variables",
    "variable",
    &records::VariableGroup::variables,
    decodeVariableGroup,
    [](const records::Variable& variable) { return json(variable.value); },
};

// Stored secrets go back with a null value, which tells the service to keep what it has.
const GroupKind<records::SecretGroup, records::SecretEntry> kSecretGroups{
    "/api/secret-groups",
    "secrets",
    "secret",
    &records::SecretGroup::secrets,
    decodeSecretGroup,
    [](const records::SecretEntry&) { return json(nullptr); },
};

template <typename Group, typename Entry>
std::string groupPath(const GroupKind<Group, Entry>& kind, const std::string& groupId) {
    return std::string(kind.collection) + "/" + encodePathSegment(groupId);
}

template <typename Group, typename Entry>
ApiResult<std::vector<Group>> listGroups(HttpVelmoraGateway& gateway,
                                         const GroupKind<Group, Entry>& kind) {
    return decodeList(gateway.executeRequest(HttpMethod::GET, std::string(kind.collection), ""),
                      kind.decode);
}

template <typename Group, typename Entry>
ApiResult<Group> getGroup(HttpVelmoraGateway& gateway, const GroupKind<Group, Entry>& kind,
                          const std::string& groupId) {
    requireIdentifiers({groupId});
    return decodeRecord(gateway.executeRequest(HttpMethod::GET, groupPath(kind, groupId), ""),
                        kind.decode);
}

template <typename Group, typename Entry>
ApiResult<Group> createGroup(HttpVelmoraGateway& gateway, const GroupKind<Group, Entry>& kind,
                             const std::string& name, const std::string& description) {
    const std::string body = serializeBody(json{{"description", description}, {"name", name}});
    return decodeRecord(
        gateway.executeRequest(HttpMethod::POST, std::string(kind.collection), body), kind.decode);
}

json entry(const json& id, const std::string& name, const json& value) {
    return json{{"id", id}, {"name", name}, {"value", value}};
}

// The service replaces a group's whole list on write, so setting (a value) or removing (none)
// one entry reads the group, edits its list and sends all of it back.
template <typename Group, typename Entry>
ApiResult<Group> writeEntry(HttpVelmoraGateway& gateway, const GroupKind<Group, Entry>& kind,
                            const std::string& groupId, const std::string& name,
                            const std::optional<std::string>& value) {
    const Group group = getGroup(gateway, kind, groupId).value;
    json entries = json::array();
    bool found = false;
    for (const Entry& stored : group.*kind.entries) {
        if (stored.name != name) {
            entries.push_back(entry(stored.id, stored.name, kind.keptValue(stored)));
            continue;
        }
        found = true;
        if (value) {
            entries.push_back(entry(stored.id, stored.name, *value));
        }
    }
    if (!found) {
        if (!value) {
            throw std::invalid_argument(std::string(kind.entryNoun) +
                                        " not found in group: " + name);
        }
        entries.push_back(entry(nullptr, name, *value));
    }
    const std::string key(kind.entriesKey);
    const std::string body = serializeBody(json{{key, std::move(entries)}});
    return decodeRecord(
        gateway.executeRequest(HttpMethod::PUT, groupPath(kind, groupId) + "/" + key, body),
        kind.decode);
}

template <typename Group, typename Entry>
void deleteGroup(HttpVelmoraGateway& gateway, const GroupKind<Group, Entry>& kind,
                 const std::string& groupId) {
    requireIdentifiers({groupId});
    gateway.executeRequest(HttpMethod::DELETE, groupPath(kind, groupId), "");
}

}  // namespace

ApiResult<std::vector<records::VariableGroup>> HttpVelmoraGateway::listVariableGroups() {
    return listGroups(*this, kVariableGroups);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::getVariableGroup(const std::string& groupId) {
    return getGroup(*this, kVariableGroups, groupId);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::createVariableGroup(
    const std::string& name, const std::string& description) {
    return createGroup(*this, kVariableGroups, name, description);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::setVariable(const std::string& groupId,
                                                                  const std::string& name,
                                                                  const std::string& value) {
    return writeEntry(*this, kVariableGroups, groupId, name, value);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::unsetVariable(const std::string& groupId,
                                                                    const std::string& name) {
    return writeEntry(*this, kVariableGroups, groupId, name, std::nullopt);
}

void HttpVelmoraGateway::deleteVariableGroup(const std::string& groupId) {
    deleteGroup(*this, kVariableGroups, groupId);
}

ApiResult<std::vector<records::SecretGroup>> HttpVelmoraGateway::listSecretGroups() {
    return listGroups(*this, kSecretGroups);
}

ApiResult<records::SecretGroup> HttpVelmoraGateway::getSecretGroup(const std::string& groupId) {
    return getGroup(*this, kSecretGroups, groupId);
}

ApiResult<records::SecretGroup> HttpVelmoraGateway::createSecretGroup(
    const std::string& name, const std::string& description) {
    return createGroup(*this, kSecretGroups, name, description);
}

ApiResult<records::SecretGroup> HttpVelmoraGateway::setSecret(const std::string& groupId,
                                                              const std::string& name,
                                                              const std::string& value) {
    return writeEntry(*this, kSecretGroups, groupId, name, value);
}

ApiResult<records::SecretGroup> HttpVelmoraGateway::unsetSecret(const std::string& groupId,
                                                                const std::string& name) {
    return writeEntry(*this, kSecretGroups, groupId, name, std::nullopt);
}

void HttpVelmoraGateway::deleteSecretGroup(const std::string& groupId) {
    deleteGroup(*this, kSecretGroups, groupId);
}

}  // namespace velmora::velm::infrastructure::http
