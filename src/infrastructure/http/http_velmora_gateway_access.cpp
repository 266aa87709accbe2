#include "infrastructure/http/access_json.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

std::string rolesPath(const std::string& organizationId) {
    return "/api/organizations/" + encodePathSegment(organizationId) + "/authorization/roles";
}

std::string grantsPath(const std::string& organizationId) {
    return "/api/organizations/" + encodePathSegment(organizationId) + "/authorization/grants";
}

}  // namespace

ApiResult<records::AuthorizationCatalog> HttpVelmoraGateway::getAuthorizationCatalog() {
    return decodeRecord(executeRequest(HttpMethod::GET, "/api/authorization/catalog", ""),
                        decodeAuthorizationCatalog);
}

ApiResult<records::Capabilities> HttpVelmoraGateway::getCapabilities(
    const std::string& resourceType, const std::string& resourceId) {
    const std::string path =
        "/api/authorization/capabilities" +
        buildQuery({{"resourceType", resourceType}, {"resourceId", resourceId}});
    return decodeRecord(executeRequest(HttpMethod::GET, path, ""), decodeCapabilities);
}

ApiResult<records::AuthorizationDecision> HttpVelmoraGateway::getAuthorizationDecision(
    const std::string& permission, const std::string& resourceType, const std::string& resourceId) {
    const std::string path =
        "/api/authorization/decision" + buildQuery({{"permission", permission},
                                                    {"resourceType", resourceType},
                                                    {"resourceId", resourceId}});
    return decodeRecord(executeRequest(HttpMethod::GET, path, ""), decodeAuthorizationDecision);
}

ApiResult<std::vector<records::Role>> HttpVelmoraGateway::listRoles(
    const std::string& organizationId) {
    requireIdentifiers({organizationId});
    return decodeList(executeRequest(HttpMethod::GET, rolesPath(organizationId), ""), decodeRole);
}

ApiResult<records::Role> HttpVelmoraGateway::getRole(const std::string& organizationId,
                                                     const std::string& roleId) {
    requireIdentifiers({organizationId, roleId});
    const std::string path = rolesPath(organizationId) + "/" + encodePathSegment(roleId);
    return decodeRecord(executeRequest(HttpMethod::GET, path, ""), decodeRole);
}

ApiResult<records::RolePreview> HttpVelmoraGateway::previewRole(const std::string& organizationId,
                                                                const records::RoleDraft& draft) {
    const std::string body = serializeBody(encodeRoleDraft(draft));
    requireIdentifiers({organizationId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, rolesPath(organizationId) + "/preview", body),
        decodeRolePreview);
}

ApiResult<records::Role> HttpVelmoraGateway::createRole(const std::string& organizationId,
                                                        const records::RoleDraft& draft) {
    const std::string body = serializeBody(encodeRoleDraft(draft));
    requireIdentifiers({organizationId});
    return decodeRecord(executeRequest(HttpMethod::POST, rolesPath(organizationId), body),
                        decodeRole);
}

ApiResult<records::Role> HttpVelmoraGateway::updateRole(const std::string& organizationId,
                                                        const std::string& roleId,
                                                        const records::RoleDraft& draft) {
    const std::string body = serializeBody(encodeRoleDraft(draft));
    requireIdentifiers({organizationId, roleId});
    const std::string path = rolesPath(organizationId) + "/" + encodePathSegment(roleId);
    return decodeRecord(executeRequest(HttpMethod::PUT, path, body), decodeRole);
}

ApiResult<records::Role> HttpVelmoraGateway::duplicateRole(const std::string& organizationId,
                                                           const std::string& roleId,
                                                           const std::string& name,
                                                           const std::string& description) {
    const std::string body = serializeBody(json{{"description", description}, {"name", name}});
    requireIdentifiers({organizationId, roleId});
    const std::string path =
        rolesPath(organizationId) + "/" + encodePathSegment(roleId) + "/duplicate";
    return decodeRecord(executeRequest(HttpMethod::POST, path, body), decodeRole);
}

void HttpVelmoraGateway::deleteRole(const std::string& organizationId, const std::string& roleId) {
    requireIdentifiers({organizationId, roleId});
    executeRequest(HttpMethod::DELETE, rolesPath(organizationId) + "/" + encodePathSegment(roleId),
                   "");
}

ApiResult<std::vector<records::Grant>> HttpVelmoraGateway::listGrants(
    const std::string& organizationId, const std::string& scopeType, const std::string& scopeId) {
    requireIdentifiers({organizationId});
    std::string path = grantsPath(organizationId);
    // A half-given scope would filter on nothing meaningful, so the filter goes as a pair.
    if (!scopeType.empty() && !scopeId.empty()) {
        path += buildQuery({{"scopeType", scopeType}, {"scopeId", scopeId}});
    }
    return decodeList(executeRequest(HttpMethod::GET, path, ""), decodeGrant);
}

ApiResult<records::Grant> HttpVelmoraGateway::createGrant(const std::string& organizationId,
                                                          const records::GrantDraft& draft) {
    const std::string body = serializeBody(encodeGrantDraft(draft));
    requireIdentifiers({organizationId});
    return decodeRecord(executeRequest(HttpMethod::POST, grantsPath(organizationId), body),
                        decodeGrant);
}

ApiResult<records::Grant> HttpVelmoraGateway::updateGrant(const std::string& organizationId,
                                                          const std::string& grantId,
                                                          const records::GrantDraft& draft) {
    const std::string body = serializeBody(encodeGrantDraft(draft));
    requireIdentifiers({organizationId, grantId});
    const std::string path = grantsPath(organizationId) + "/" + encodePathSegment(grantId);
    return decodeRecord(executeRequest(HttpMethod::PUT, path, body), decodeGrant);
}

void HttpVelmoraGateway::revokeGrant(const std::string& organizationId,
                                     const std::string& grantId) {
    requireIdentifiers({organizationId, grantId});
    executeRequest(HttpMethod::DELETE,
                   grantsPath(organizationId) + "/" + encodePathSegment(grantId), "");
}

ApiResult<records::EffectivePermissions> HttpVelmoraGateway::getEffectivePermissions(
    const std::string& organizationId, const std::string& principalType,
    const std::string& principalId, const std::string& resourceType,
    const std::string& resourceId) {
    requireIdentifiers({organizationId});
    const std::string path = grantsPath(organizationId) + "/effective" +
                             buildQuery({{"principalType", principalType},
                                         {"principalId", principalId},
                                         {"resourceType", resourceType},
                                         {"resourceId", resourceId}});
    return decodeRecord(executeRequest(HttpMethod::GET, path, ""), decodeEffectivePermissions);
}

ApiResult<std::vector<records::Principal>> HttpVelmoraGateway::searchPrincipals(
    const std::string& organizationId, const std::string& query) {
    requireIdentifiers({organizationId});
    std::string path = grantsPath(organizationId) + "/principals";
    if (!query.empty()) {
        path += buildQuery({{"query", query}});
    }
    return decodeList(executeRequest(HttpMethod::GET, path, ""), decodePrincipal);
}

}  // namespace velmora::velm::infrastructure::http
