#pragma once

#include <nlohmann/json.hpp>

#include "records/access.hpp"

namespace velmora::velm::infrastructure::http {

records::PermissionDefinition decodePermissionDefinition(const nlohmann::json& value);
records::AuthorizationCatalog decodeAuthorizationCatalog(const nlohmann::json& value);
records::AuthorizationDecision decodeAuthorizationDecision(const nlohmann::json& value);
records::Capabilities decodeCapabilities(const nlohmann::json& value);
records::EffectivePermissions decodeEffectivePermissions(const nlohmann::json& value);
records::Role decodeRole(const nlohmann::json& value);
records::RolePreview decodeRolePreview(const nlohmann::json& value);
records::Grant decodeGrant(const nlohmann::json& value);
records::Principal decodePrincipal(const nlohmann::json& value);

nlohmann::json encodeRoleDraft(const records::RoleDraft& draft);
nlohmann::json encodeGrantDraft(const records::GrantDraft& draft);

}  // namespace velmora::velm::infrastructure::http
