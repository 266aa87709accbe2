#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/access.hpp"

namespace velmora::velm::infrastructure::http {

application::port::PermissionDefinition decodePermissionDefinition(const nlohmann::json& value);
application::port::AuthorizationCatalog decodeAuthorizationCatalog(const nlohmann::json& value);
application::port::AuthorizationDecision decodeAuthorizationDecision(const nlohmann::json& value);
application::port::Capabilities decodeCapabilities(const nlohmann::json& value);
application::port::EffectivePermissions decodeEffectivePermissions(const nlohmann::json& value);
application::port::Role decodeRole(const nlohmann::json& value);
application::port::RolePreview decodeRolePreview(const nlohmann::json& value);
application::port::Grant decodeGrant(const nlohmann::json& value);
application::port::Principal decodePrincipal(const nlohmann::json& value);

nlohmann::json encodeRoleDraft(const application::port::RoleDraft& draft);
nlohmann::json encodeGrantDraft(const application::port::GrantDraft& draft);

}  // namespace velmora::velm::infrastructure::http
