#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::velm::records {

struct PermissionDefinition {
    std::string code;
    std::string subjectType;
    std::string evaluationType;
    bool internal = false;
    bool evaluatedOnParent = false;

    bool operator==(const PermissionDefinition&) const = default;
};

struct AuthorizationCatalog {
    std::int32_t version = 0;
    std::vector<std::string> resourceTypes;
    std::vector<PermissionDefinition> permissions;

    bool operator==(const AuthorizationCatalog&) const = default;
};

struct AuthorizationDecision {
    bool allowed = false;
    std::string permission;
    std::string resourceType;
    std::string resourceId;
    std::string grantId;
    std::string roleId;
    std::string grantedScopeType;
    std::string grantedScopeId;
    std::vector<std::string> implicationPath;
    std::string reason;

    bool operator==(const AuthorizationDecision&) const = default;
};

struct Capabilities {
    std::string resourceType;
    std::string resourceId;
    std::vector<std::string> allowedPermissions;
    std::vector<AuthorizationDecision> decisions;

    bool operator==(const Capabilities&) const = default;
};

struct EffectivePermissions {
    std::string principalType;
    std::string principalId;
    std::string resourceType;
    std::string resourceId;
    std::vector<AuthorizationDecision> permissions;

    bool operator==(const EffectivePermissions&) const = default;
};

struct Role {
    std::string id;
    std::string organizationId;
    std::string systemCode;
    std::string name;
    std::string description;
    std::string kind;
    std::int32_t version = 0;
    std::vector<std::string> permissions;
    std::vector<std::string> assignableScopeTypes;
    bool archived = false;

    bool operator==(const Role&) const = default;
};

struct RolePreview {
    std::vector<std::string> explicitPermissions;
    std::vector<std::string> derivedPermissions;
    std::vector<std::string> assignableScopeTypes;

    bool operator==(const RolePreview&) const = default;
};

struct Grant {
    std::string id;
    std::string organizationId;
    std::string principalType;
    std::string principalId;
    std::string roleId;
    std::string scopeType;
    std::string scopeId;
    std::string grantedBy;
    std::string created;
    std::optional<std::string> expiresAt;
    std::optional<std::string> revokedAt;
    std::string revokedBy;
    std::uint64_t revision = 0;

    bool operator==(const Grant&) const = default;
};

struct Principal {
    std::string principalType;
    std::string principalId;
    std::string name;
    std::string detail;

    bool operator==(const Principal&) const = default;
};

struct RoleDraft {
    std::string name;
    std::string description;
    std::vector<std::string> permissions;
    std::vector<std::string> assignableScopeTypes;
    std::optional<std::int32_t> expectedVersion;

    bool operator==(const RoleDraft&) const = default;
};

struct GrantDraft {
    std::string principalType;
    std::string principalId;
    std::string roleId;
    std::string scopeType;
    std::string scopeId;
    std::optional<std::string> expiresAt;
    std::optional<std::uint64_t> expectedRevision;

    bool operator==(const GrantDraft&) const = default;
};

}  // namespace velmora::velm::records
