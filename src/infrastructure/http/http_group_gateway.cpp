#include <optional>
#include <stdexcept>
#include <string_view>

#include "infrastructure/http/group_json.hpp"
#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

// Variable and secret groups are the same resource on the wire but for their paths, the key of
// their entry list, the record they decode to and what a kept entry sends back.
template <typename Group, typename Entry>
struct GroupKind {
    std::string_view collection;
    std::string_view group;
    std::string_view entryList;
    std::string_view entriesKey;
    std::string_view entryNoun;
    std::vector<Entry> Group::*entries;
    Group (*decode)(const json&);
    json (*keptValue)(const Entry&);
};

const GroupKind<records::VariableGroup, records::Variable> kVariableGroups{
    "/api/variable-groups",
    "/api/variable-groups/{}",
    "/api/variable-groups/{}/variables",
    "variables",
    "variable",
    &records::VariableGroup::variables,
    decodeVariableGroup,
    [](const records::Variable& variable) { return json(variable.value); },
};

// Stored secrets go back with a null value, which tells the service to keep what it has.
const GroupKind<records::SecretGroup, records::SecretEntry> kSecretGroups{
    "/api/secret-groups",
    "/api/secret-groups/{}",
    "/api/secret-groups/{}/secrets",
    "secrets",
    "secret",
    &records::SecretGroup::secrets,
    decodeSecretGroup,
    [](const records::SecretEntry&) { return json(nullptr); },
};

json entry(const json& id, const std::string& name, const json& value) {
    return json{{"id", id}, {"name", name}, {"value", value}};
}

/// Both kinds of group, told apart by their GroupKind.
template <typename Group, typename Entry>
class Groups {
  public:
    Groups(ServiceCalls& calls, const GroupKind<Group, Entry>& kind) : calls_(calls), kind_(kind) {}

    ApiResult<std::vector<Group>> list() {
        return wholeList<Group>([&](auto& sink) { return list(sink); });
    }

    std::string list(port::ListSink<Group>& sink) {
        return decodeList(calls_.send({GET, kind_.collection}), kind_.decode, sink);
    }

    ApiResult<Group> get(const std::string& groupId) {
        return decodeRecord(calls_.send({GET, kind_.group}, {groupId}), kind_.decode);
    }

    ApiResult<Group> create(const std::string& name, const std::string& description) {
        const std::string body = serializeBody(json{{"description", description}, {"name", name}});
        return decodeRecord(calls_.send({POST, kind_.collection}, {}, body), kind_.decode);
    }

    // The service replaces a group's whole list on write, so setting (a value) or removing
    // (none) one entry reads the group, edits its list and sends all of it back.
    ApiResult<Group> writeEntry(const std::string& groupId, const std::string& name,
                                const std::optional<std::string>& value) {
        const Group group = get(groupId).value;
        json entries = json::array();
        bool found = false;
        for (const Entry& stored : group.*kind_.entries) {
            if (stored.name != name) {
                entries.push_back(entry(stored.id, stored.name, kind_.keptValue(stored)));
                continue;
            }
            found = true;
            if (value) {
                entries.push_back(entry(stored.id, stored.name, *value));
            }
        }
        if (!found) {
            if (!value) {
                throw std::invalid_argument(std::string(kind_.entryNoun) +
                                            " not found in group: " + name);
            }
            entries.push_back(entry(nullptr, name, *value));
        }
        const std::string body =
            serializeBody(json{{std::string(kind_.entriesKey), std::move(entries)}});
        return decodeRecord(calls_.send({PUT, kind_.entryList}, {groupId}, body), kind_.decode);
    }

    void remove(const std::string& groupId) { calls_.send({DELETE, kind_.group}, {groupId}); }

  private:
    ServiceCalls& calls_;
    const GroupKind<Group, Entry>& kind_;
};

class HttpGroupGateway final : public port::GroupGateway {
  public:
    explicit HttpGroupGateway(ServiceCalls& calls)
        : variables_(calls, kVariableGroups), secrets_(calls, kSecretGroups) {}

    ApiResult<std::vector<records::VariableGroup>> listVariableGroups() override {
        return variables_.list();
    }

    std::string listVariableGroups(port::ListSink<records::VariableGroup>& sink) override {
        return variables_.list(sink);
    }

    ApiResult<records::VariableGroup> getVariableGroup(const std::string& groupId) override {
        return variables_.get(groupId);
    }

    ApiResult<records::VariableGroup> createVariableGroup(const std::string& name,
                                                          const std::string& description) override {
        return variables_.create(name, description);
    }

    ApiResult<records::VariableGroup> setVariable(const std::string& groupId,
                                                  const std::string& name,
                                                  const std::string& value) override {
        return variables_.writeEntry(groupId, name, value);
    }

    ApiResult<records::VariableGroup> unsetVariable(const std::string& groupId,
                                                    const std::string& name) override {
        return variables_.writeEntry(groupId, name, std::nullopt);
    }

    void deleteVariableGroup(const std::string& groupId) override { variables_.remove(groupId); }

    ApiResult<std::vector<records::SecretGroup>> listSecretGroups() override {
        return secrets_.list();
    }

    std::string listSecretGroups(port::ListSink<records::SecretGroup>& sink) override {
        return secrets_.list(sink);
    }

    ApiResult<records::SecretGroup> getSecretGroup(const std::string& groupId) override {
        return secrets_.get(groupId);
    }

    ApiResult<records::SecretGroup> createSecretGroup(const std::string& name,
                                                      const std::string& description) override {
        return secrets_.create(name, description);
    }

    ApiResult<records::SecretGroup> setSecret(const std::string& groupId, const std::string& name,
                                              const std::string& value) override {
        return secrets_.writeEntry(groupId, name, value);
    }

    ApiResult<records::SecretGroup> unsetSecret(const std::string& groupId,
                                                const std::string& name) override {
        return secrets_.writeEntry(groupId, name, std::nullopt);
    }

    void deleteSecretGroup(const std::string& groupId) override { secrets_.remove(groupId); }

  private:
    Groups<records::VariableGroup, records::Variable> variables_;
    Groups<records::SecretGroup, records::SecretEntry> secrets_;
};

}  // namespace

std::unique_ptr<port::GroupGateway> makeHttpGroupGateway(ServiceCalls& calls) {
    return std::make_unique<HttpGroupGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
