#pragma once

#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
#include "records/access.hpp"
#include "records/api_result.hpp"

namespace velmora::velm::application::port {

/// Access control: the permission catalogue, roles, grants and decisions.
class AccessGateway {
  public:
    virtual ~AccessGateway() = default;

    virtual records::ApiResult<records::AuthorizationCatalog> getAuthorizationCatalog() = 0;
    virtual records::ApiResult<records::Capabilities> getCapabilities(
        const std::string& resourceType, const std::string& resourceId) = 0;
    virtual records::ApiResult<records::AuthorizationDecision> getAuthorizationDecision(
        const std::string& permission, const std::string& resourceType,
        const std::string& resourceId) = 0;
    virtual records::ApiResult<std::vector<records::Role>> listRoles(
        const std::string& organizationId) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listRoles(const std::string& organizationId,
                                  ListSink<records::Role>& sink) {
        return putInto(sink, listRoles(organizationId));
    }
    virtual records::ApiResult<records::Role> getRole(const std::string& organizationId,
                                                      const std::string& roleId) = 0;
    virtual records::ApiResult<records::RolePreview> previewRole(
        const std::string& organizationId, const records::RoleDraft& draft) = 0;
    virtual records::ApiResult<records::Role> createRole(const std::string& organizationId,
                                                         const records::RoleDraft& draft) = 0;
    virtual records::ApiResult<records::Role> updateRole(const std::string& organizationId,
                                                         const std::string& roleId,
                                                         const records::RoleDraft& draft) = 0;
    virtual records::ApiResult<records::Role> duplicateRole(const std::string& organizationId,
                                                            const std::string& roleId,
                                                            const std::string& name,
                                                            const std::string& description) = 0;
    virtual void deleteRole(const std::string& organizationId, const std::string& roleId) = 0;
    /// The scope filter is sent only when both scope type and scope id are non-empty.
    virtual records::ApiResult<std::vector<records::Grant>> listGrants(
        const std::string& organizationId, const std::string& scopeType,
        const std::string& scopeId) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listGrants(const std::string& organizationId, const std::string& scopeType,
                                   const std::string& scopeId, ListSink<records::Grant>& sink) {
        return putInto(sink, listGrants(organizationId, scopeType, scopeId));
    }
    virtual records::ApiResult<records::Grant> createGrant(const std::string& organizationId,
                                                           const records::GrantDraft& draft) = 0;
    virtual records::ApiResult<records::Grant> updateGrant(const std::string& organizationId,
                                                           const std::string& grantId,
                                                           const records::GrantDraft& draft) = 0;
    virtual void revokeGrant(const std::string& organizationId, const std::string& grantId) = 0;
    virtual records::ApiResult<records::EffectivePermissions> getEffectivePermissions(
        const std::string& organizationId, const std::string& principalType,
        const std::string& principalId, const std::string& resourceType,
        const std::string& resourceId) = 0;
    virtual records::ApiResult<std::vector<records::Principal>> searchPrincipals(
        const std::string& organizationId, const std::string& query) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string searchPrincipals(const std::string& organizationId,
                                         const std::string& query,
                                         ListSink<records::Principal>& sink) {
        return putInto(sink, searchPrincipals(organizationId, query));
    }
};

}  // namespace velmora::velm::application::port
