#include "infrastructure/http/access_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

PermissionDefinition decodePermissionDefinition(const json& value) {
    return PermissionDefinition{
        .code = readText(value, "code"),
        .subjectType = readText(value, "subjectType"),
        .evaluationType = readText(value, "evaluationType"),
        .internal = readFlag(value, "internal"),
        .evaluatedOnParent = readFlag(value, "evaluatedOnParent"),
    };
}

AuthorizationCatalog decodeAuthorizationCatalog(const json& value) {
    return AuthorizationCatalog{
        .version = readNumber<std::int32_t>(value, "version"),
        .resourceTypes = readTextList(value, "resourceTypes"),
        .permissions = readWalkedList(value, "permissions", decodePermissionDefinition),
    };
}

AuthorizationDecision decodeAuthorizationDecision(const json& value) {
    return AuthorizationDecision{
        .allowed = readFlag(value, "allowed"),
        .permission = readText(value, "permission"),
        .resourceType = readText(value, "resourceType"),
        .resourceId = readText(value, "resourceId"),
        .grantId = readText(value, "grantId"),
        .roleId = readText(value, "roleId"),
        .grantedScopeType = readText(value, "grantedScopeType"),
        .grantedScopeId = readText(value, "grantedScopeId"),
        .implicationPath = readTextList(value, "implicationPath"),
        .reason = readText(value, "reason"),
    };
}

Capabilities decodeCapabilities(const json& value) {
    return Capabilities{
        .resourceType = readText(value, "resourceType"),
        .resourceId = readText(value, "resourceId"),
        .allowedPermissions = readTextList(value, "allowedPermissions"),
        .decisions = readWalkedList(value, "decisions", decodeAuthorizationDecision),
    };
}

EffectivePermissions decodeEffectivePermissions(const json& value) {
    return EffectivePermissions{
        .principalType = readText(value, "principalType"),
        .principalId = readText(value, "principalId"),
        .resourceType = readText(value, "resourceType"),
        .resourceId = readText(value, "resourceId"),
        .permissions = readWalkedList(value, "permissions", decodeAuthorizationDecision),
    };
}

template <typename Value>
Role DecodeRole::operator()(const Value& value) const {
    return Role{
        .id = readText(value, "id"),
        .organizationId = readText(value, "organizationId"),
        .systemCode = readText(value, "systemCode"),
        .name = readText(value, "name"),
        .description = readText(value, "description"),
        .kind = readText(value, "kind"),
        .version = readNumber<std::int32_t>(value, "version"),
        .permissions = readTextList(value, "permissions"),
        .assignableScopeTypes = readTextList(value, "assignableScopeTypes"),
        .archived = readFlag(value, "archived"),
    };
}
template Role DecodeRole::operator()(const json&) const;
template Role DecodeRole::operator()(const ListElement&) const;

RolePreview decodeRolePreview(const json& value) {
    return RolePreview{
        .explicitPermissions = readTextList(value, "explicitPermissions"),
        .derivedPermissions = readTextList(value, "derivedPermissions"),
        .assignableScopeTypes = readTextList(value, "assignableScopeTypes"),
    };
}

template <typename Value>
Grant DecodeGrant::operator()(const Value& value) const {
    return Grant{
        .id = readText(value, "id"),
        .organizationId = readText(value, "organizationId"),
        .principalType = readText(value, "principalType"),
        .principalId = readText(value, "principalId"),
        .roleId = readText(value, "roleId"),
        .scopeType = readText(value, "scopeType"),
        .scopeId = readText(value, "scopeId"),
        .grantedBy = readText(value, "grantedBy"),
        .created = readText(value, "created"),
        .expiresAt = readOptionalText(value, "expiresAt"),
        .revokedAt = readOptionalText(value, "revokedAt"),
        .revokedBy = readText(value, "revokedBy"),
        .revision = readNumber<std::uint64_t>(value, "revision"),
    };
}
template Grant DecodeGrant::operator()(const json&) const;
template Grant DecodeGrant::operator()(const ListElement&) const;

template <typename Value>
Principal DecodePrincipal::operator()(const Value& value) const {
    return Principal{
        .principalType = readText(value, "principalType"),
        .principalId = readText(value, "principalId"),
        .name = readText(value, "name"),
        .detail = readText(value, "detail"),
    };
}
template Principal DecodePrincipal::operator()(const json&) const;
template Principal DecodePrincipal::operator()(const ListElement&) const;

json encodeRoleDraft(const RoleDraft& draft) {
    return json{
        {"assignableScopeTypes", draft.assignableScopeTypes},
        {"description", draft.description},
        {"expectedVersion", draft.expectedVersion ? json(*draft.expectedVersion) : json(nullptr)},
        {"name", draft.name},
        {"permissions", draft.permissions},
    };
}

json encodeGrantDraft(const GrantDraft& draft) {
    return json{
        {"expectedRevision",
         draft.expectedRevision ? json(*draft.expectedRevision) : json(nullptr)},
        {"expiresAt", draft.expiresAt ? json(*draft.expiresAt) : json(nullptr)},
        {"principalId", draft.principalId},
        {"principalType", draft.principalType},
        {"roleId", draft.roleId},
        {"scopeId", draft.scopeId},
        {"scopeType", draft.scopeType},
    };
}

}  // namespace velmora::velm::infrastructure::http
