#include "application/authorization_definitions.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "config/utf8_path.hpp"

namespace velmora::velm::application {
namespace {

using nlohmann::json;

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

[[noreturn]] void fail(const std::string& message) {
    throw std::invalid_argument(message);
}

/// Absent or null gives nothing; anything else must be a string.
std::optional<std::string> optionalString(const json& definition, const std::string& key) {
    const auto found = definition.find(key);
    if (found == definition.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        fail(key + " must be a string");
    }
    return found->get<std::string>();
}

std::string requiredString(const json& definition, const std::string& key) {
    const auto value = optionalString(definition, key);
    if (!value || value->empty()) {
        fail(key + " is required");
    }
    return *value;
}

std::vector<std::string> uniqueStringArray(const json& definition, const std::string& key) {
    const auto found = definition.find(key);
    if (found == definition.end() || !found->is_array() || found->empty()) {
        fail(key + " must be a non-empty string array");
    }
    std::vector<std::string> values;
    for (const json& element : *found) {
        if (!element.is_string() || element.get_ref<const std::string&>().empty()) {
            fail(key + " must contain non-empty strings");
        }
        const auto& text = element.get_ref<const std::string&>();
        if (std::find(values.begin(), values.end(), text) == values.end()) {
            values.push_back(text);
        }
    }
    return values;
}

std::optional<std::int32_t> expectedVersion(const json& definition) {
    const auto found = definition.find("expectedVersion");
    if (found == definition.end() || found->is_null()) {
        return std::nullopt;
    }
    // A value outside 32 bits would be silently changed into another version.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return static_cast<std::int32_t>(value);
        }
    } else if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(value);
        }
    }
    fail("expectedVersion must be an integer");
}

std::optional<std::uint64_t> expectedRevision(const json& definition) {
    const auto found = definition.find("expectedRevision");
    if (found == definition.end() || found->is_null()) {
        return std::nullopt;
    }
    if (found->is_number_unsigned()) {
        return found->get<std::uint64_t>();
    }
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(found->get<std::int64_t>());
    }
    fail("expectedRevision must be a non-negative integer");
}

std::string readWholeFile(const std::string& path) {
    std::ifstream file(config::pathFromUtf8(path), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open file: " + path);
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw std::runtime_error("cannot open file: " + path);
    }
    return text.str();
}

bool contains(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

TypedId parseTypedId(std::string_view value, std::string_view optionName) {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == value.size()) {
        fail("--" + std::string(optionName) + " must use TYPE:ID");
    }
    return {upperAscii(std::string(value.substr(0, colon))), std::string(value.substr(colon + 1))};
}

json readAuthorizationDefinition(std::string_view file, std::istream& in) {
    std::string text;
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            throw std::runtime_error("cannot read command input");
        }
    } else {
        text = readWholeFile(std::string(file));
    }
    json definition;
    try {
        definition = json::parse(text);
    } catch (const json::parse_error& error) {
        fail(std::string("cannot parse authorization definition: ") + error.what());
    }
    if (!definition.is_object()) {
        fail("authorization definition must be a JSON object");
    }
    return definition;
}

records::RoleDraft roleDraftFromJson(const json& definition) {
    records::RoleDraft draft;
    draft.name = optionalString(definition, "name").value_or("");
    draft.description = optionalString(definition, "description").value_or("");
    draft.permissions = uniqueStringArray(definition, "permissions");
    draft.assignableScopeTypes = uniqueStringArray(definition, "assignableScopeTypes");
    draft.expectedVersion = expectedVersion(definition);
    return draft;
}

records::GrantDraft grantDraftFromJson(const json& definition) {
    records::GrantDraft draft;
    draft.principalType = upperAscii(requiredString(definition, "principalType"));
    draft.principalId = requiredString(definition, "principalId");
    draft.roleId = requiredString(definition, "roleId");
    draft.scopeType = upperAscii(requiredString(definition, "scopeType"));
    draft.scopeId = requiredString(definition, "scopeId");
    draft.expiresAt = optionalString(definition, "expiresAt");
    if (draft.expiresAt && draft.expiresAt->empty()) {
        fail("expiresAt is required");
    }
    draft.expectedRevision = expectedRevision(definition);
    return draft;
}

void checkRoleDraft(records::RoleDraft& draft, const records::AuthorizationCatalog& catalog) {
    for (std::string& type : draft.assignableScopeTypes) {
        type = upperAscii(type);
        if (!contains(catalog.resourceTypes, type)) {
            fail("unknown authorization resource type: " + type);
        }
    }
    for (const std::string& permission : draft.permissions) {
        const bool known = std::any_of(
            catalog.permissions.begin(), catalog.permissions.end(),
            [&](const records::PermissionDefinition& p) { return p.code == permission; });
        if (!known) {
            fail("unknown authorization permission: " + permission);
        }
    }
}

void checkGrantDraft(const records::GrantDraft& draft,
                     const records::AuthorizationCatalog& catalog) {
    if (draft.principalType != "USER" && draft.principalType != "TEAM") {
        fail("principalType must be USER or TEAM");
    }
    if (!contains(catalog.resourceTypes, draft.scopeType)) {
        fail("unknown authorization resource type: " + draft.scopeType);
    }
}

}  // namespace velmora::velm::application
