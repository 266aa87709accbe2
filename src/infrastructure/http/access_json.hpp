#pragma once

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"
#include "records/access.hpp"

namespace velmora::velm::infrastructure::http {

records::PermissionDefinition decodePermissionDefinition(const nlohmann::json& value);
records::AuthorizationCatalog decodeAuthorizationCatalog(const nlohmann::json& value);
records::AuthorizationDecision decodeAuthorizationDecision(const nlohmann::json& value);
records::Capabilities decodeCapabilities(const nlohmann::json& value);
records::EffectivePermissions decodeEffectivePermissions(const nlohmann::json& value);
// A decoder that is an object reads a reply value, or a list reply's element as read (see
// decodeElement).
struct DecodeRole {
    template <typename Value>
    records::Role operator()(const Value& value) const;
};
inline constexpr DecodeRole decodeRole;

records::RolePreview decodeRolePreview(const nlohmann::json& value);
struct DecodeGrant {
    template <typename Value>
    records::Grant operator()(const Value& value) const;
};
inline constexpr DecodeGrant decodeGrant;

struct DecodePrincipal {
    template <typename Value>
    records::Principal operator()(const Value& value) const;
};
inline constexpr DecodePrincipal decodePrincipal;

nlohmann::json encodeRoleDraft(const records::RoleDraft& draft);
nlohmann::json encodeGrantDraft(const records::GrantDraft& draft);

}  // namespace velmora::velm::infrastructure::http
