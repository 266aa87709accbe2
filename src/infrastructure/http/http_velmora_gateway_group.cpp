#include <stdexcept>

#include "infrastructure/http/group_json.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

// The service replaces a group's whole list on write, so the set and unset operations read the
// group, edit its list and send all of it back.

namespace {

std::string variableGroupPath(const std::string& groupId) {
    return "/api/variable-groups/" + encodePathSegment(groupId);
}

std::string secretGroupPath(const std::string& groupId) {
    return "/api/secret-groups/" + encodePathSegment(groupId);
}

json entry(const json& id, const std::string& name, const json& value) {
    return json{{"id", id}, {"name", name}, {"value", value}};
}

}  // namespace

ApiResult<std::vector<records::VariableGroup>> HttpVelmoraGateway::listVariableGroups() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/variable-groups", ""),
                      decodeVariableGroup);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::getVariableGroup(const std::string& groupId) {
    requireIdentifiers({groupId});
    return decodeRecord(executeRequest(HttpMethod::GET, variableGroupPath(groupId), ""),
                        decodeVariableGroup);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::createVariableGroup(
    const std::string& name, const std::string& description) {
    const std::string body = serializeBody(json{{"description", description}, {"name", name}});
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/variable-groups", body),
                        decodeVariableGroup);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::setVariable(const std::string& groupId,
                                                                  const std::string& name,
                                                                  const std::string& value) {
    const records::VariableGroup group = getVariableGroup(groupId).value;
    json variables = json::array();
    bool found = false;
    for (const records::Variable& variable : group.variables) {
        const bool matches = variable.name == name;
        found = found || matches;
        variables.push_back(entry(variable.id, variable.name, matches ? value : variable.value));
    }
    if (!found) {
        variables.push_back(entry(nullptr, name, value));
    }
    const std::string body = serializeBody(json{{"variables", std::move(variables)}});
    return decodeRecord(
        executeRequest(HttpMethod::PUT, variableGroupPath(groupId) + "/variables", body),
        decodeVariableGroup);
}

ApiResult<records::VariableGroup> HttpVelmoraGateway::unsetVariable(const std::string& groupId,
                                                                    const std::string& name) {
    const records::VariableGroup group = getVariableGroup(groupId).value;
    json variables = json::array();
    bool found = false;
    for (const records::Variable& variable : group.variables) {
        if (variable.name == name) {
            found = true;
        } else {
            variables.push_back(entry(variable.id, variable.name, variable.value));
        }
    }
    if (!found) {
        throw std::invalid_argument("variable not found in group: " + name);
    }
    const std::string body = serializeBody(json{{"variables", std::move(variables)}});
    return decodeRecord(
        executeRequest(HttpMethod::PUT, variableGroupPath(groupId) + "/variables", body),
        decodeVariableGroup);
}

void HttpVelmoraGateway::deleteVariableGroup(const std::string& groupId) {
    requireIdentifiers({groupId});
    executeRequest(HttpMethod::DELETE, variableGroupPath(groupId), "");
}

ApiResult<std::vector<records::SecretGroup>> HttpVelmoraGateway::listSecretGroups() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/secret-groups", ""), decodeSecretGroup);
}

ApiResult<records::SecretGroup> HttpVelmoraGateway::getSecretGroup(const std::string& groupId) {
    requireIdentifiers({groupId});
    return decodeRecord(executeRequest(HttpMethod::GET, secretGroupPath(groupId), ""),
                        decodeSecretGroup);
}

ApiResult<records::SecretGroup> HttpVelmoraGateway::createSecretGroup(
    const std::string& name, const std::string& description) {
    const std::string body = serializeBody(json{{"description", description}, {"name", name}});
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/secret-groups", body),
                        decodeSecretGroup);
}

// Stored secrets go back with a null value, which tells the service to keep what it has.
ApiResult<records::SecretGroup> HttpVelmoraGateway::setSecret(const std::string& groupId,
                                                              const std::string& name,
                                                              const std::string& value) {
    const records::SecretGroup group = getSecretGroup(groupId).value;
    json secrets = json::array();
    bool found = false;
    for (const records::SecretEntry& secret : group.secrets) {
        const bool matches = secret.name == name;
        found = found || matches;
        secrets.push_back(entry(secret.id, secret.name, matches ? json(value) : json(nullptr)));
    }
    if (!found) {
        secrets.push_back(entry(nullptr, name, value));
    }
    const std::string body = serializeBody(json{{"secrets", std::move(secrets)}});
    return decodeRecord(
        executeRequest(HttpMethod::PUT, secretGroupPath(groupId) + "/secrets", body),
        decodeSecretGroup);
}

ApiResult<records::SecretGroup> HttpVelmoraGateway::unsetSecret(const std::string& groupId,
                                                                const std::string& name) {
    const records::SecretGroup group = getSecretGroup(groupId).value;
    json secrets = json::array();
    bool found = false;
    for (const records::SecretEntry& secret : group.secrets) {
        if (secret.name == name) {
            found = true;
        } else {
            secrets.push_back(entry(secret.id, secret.name, nullptr));
        }
    }
    if (!found) {
        throw std::invalid_argument("secret not found in group: " + name);
    }
    const std::string body = serializeBody(json{{"secrets", std::move(secrets)}});
    return decodeRecord(
        executeRequest(HttpMethod::PUT, secretGroupPath(groupId) + "/secrets", body),
        decodeSecretGroup);
}

void HttpVelmoraGateway::deleteSecretGroup(const std::string& groupId) {
    requireIdentifiers({groupId});
    executeRequest(HttpMethod::DELETE, secretGroupPath(groupId), "");
}

}  // namespace velmora::velm::infrastructure::http
