#include "infrastructure/http/access_json.hpp"
#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

class HttpAccessGateway final : public port::AccessGateway {
  public:
    explicit HttpAccessGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<records::AuthorizationCatalog> getAuthorizationCatalog() override {
        return decodeRecord(calls_.send({GET, "/api/authorization/catalog"}),
                            decodeAuthorizationCatalog);
    }

    ApiResult<records::Capabilities> getCapabilities(const std::string& resourceType,
                                                     const std::string& resourceId) override {
        const std::string query =
            buildQuery({{"resourceType", resourceType}, {"resourceId", resourceId}});
        return decodeRecord(calls_.send({GET, "/api/authorization/capabilities"}, {}, {}, query),
                            decodeCapabilities);
    }

    ApiResult<records::AuthorizationDecision> getAuthorizationDecision(
        const std::string& permission, const std::string& resourceType,
        const std::string& resourceId) override {
        const std::string query = buildQuery({{"permission", permission},
                                              {"resourceType", resourceType},
                                              {"resourceId", resourceId}});
        return decodeRecord(calls_.send({GET, "/api/authorization/decision"}, {}, {}, query),
                            decodeAuthorizationDecision);
    }

    ApiResult<std::vector<records::Role>> listRoles(const std::string& organizationId) override {
        return wholeList<records::Role>(
            [&](auto& sink) { return listRoles(organizationId, sink); });
    }

    std::string listRoles(const std::string& organizationId,
                          port::ListSink<records::Role>& sink) override {
        return decodeList(
            calls_.send({GET, "/api/organizations/{}/authorization/roles"}, {organizationId}),
            decodeRole, sink);
    }

    ApiResult<records::Role> getRole(const std::string& organizationId,
                                     const std::string& roleId) override {
        return decodeRecord(calls_.send({GET, "/api/organizations/{}/authorization/roles/{}"},
                                        {organizationId, roleId}),
                            decodeRole);
    }

    ApiResult<records::RolePreview> previewRole(const std::string& organizationId,
                                                const records::RoleDraft& draft) override {
        return decodeRecord(calls_.send({POST, "/api/organizations/{}/authorization/roles/preview"},
                                        {organizationId}, serializeBody(encodeRoleDraft(draft))),
                            decodeRolePreview);
    }

    ApiResult<records::Role> createRole(const std::string& organizationId,
                                        const records::RoleDraft& draft) override {
        return decodeRecord(calls_.send({POST, "/api/organizations/{}/authorization/roles"},
                                        {organizationId}, serializeBody(encodeRoleDraft(draft))),
                            decodeRole);
    }

    ApiResult<records::Role> updateRole(const std::string& organizationId,
                                        const std::string& roleId,
                                        const records::RoleDraft& draft) override {
        return decodeRecord(
            calls_.send({PUT, "/api/organizations/{}/authorization/roles/{}"},
                        {organizationId, roleId}, serializeBody(encodeRoleDraft(draft))),
            decodeRole);
    }

    ApiResult<records::Role> duplicateRole(const std::string& organizationId,
                                           const std::string& roleId, const std::string& name,
                                           const std::string& description) override {
        const std::string body = serializeBody(json{{"description", description}, {"name", name}});
        return decodeRecord(
            calls_.send({POST, "/api/organizations/{}/authorization/roles/{}/duplicate"},
                        {organizationId, roleId}, body),
            decodeRole);
    }

    void deleteRole(const std::string& organizationId, const std::string& roleId) override {
        calls_.send({DELETE, "/api/organizations/{}/authorization/roles/{}"},
                    {organizationId, roleId});
    }

    ApiResult<std::vector<records::Grant>> listGrants(const std::string& organizationId,
                                                      const std::string& scopeType,
                                                      const std::string& scopeId) override {
        return wholeList<records::Grant>(
            [&](auto& sink) { return listGrants(organizationId, scopeType, scopeId, sink); });
    }

    std::string listGrants(const std::string& organizationId, const std::string& scopeType,
                           const std::string& scopeId,
                           port::ListSink<records::Grant>& sink) override {
        // A half-given scope would filter on nothing meaningful, so the filter goes as a pair.
        const std::string query = !scopeType.empty() && !scopeId.empty()
                                      ? buildQuery({{"scopeType", scopeType}, {"scopeId", scopeId}})
                                      : "";
        return decodeList(calls_.send({GET, "/api/organizations/{}/authorization/grants"},
                                      {organizationId}, {}, query),
                          decodeGrant, sink);
    }

    ApiResult<records::Grant> createGrant(const std::string& organizationId,
                                          const records::GrantDraft& draft) override {
        return decodeRecord(calls_.send({POST, "/api/organizations/{}/authorization/grants"},
                                        {organizationId}, serializeBody(encodeGrantDraft(draft))),
                            decodeGrant);
    }

    ApiResult<records::Grant> updateGrant(const std::string& organizationId,
                                          const std::string& grantId,
                                          const records::GrantDraft& draft) override {
        return decodeRecord(
            calls_.send({PUT, "/api/organizations/{}/authorization/grants/{}"},
                        {organizationId, grantId}, serializeBody(encodeGrantDraft(draft))),
            decodeGrant);
    }

    void revokeGrant(const std::string& organizationId, const std::string& grantId) override {
        calls_.send({DELETE, "/api/organizations/{}/authorization/grants/{}"},
                    {organizationId, grantId});
    }

    ApiResult<records::EffectivePermissions> getEffectivePermissions(
        const std::string& organizationId, const std::string& principalType,
        const std::string& principalId, const std::string& resourceType,
        const std::string& resourceId) override {
        const std::string query = buildQuery({{"principalType", principalType},
                                              {"principalId", principalId},
                                              {"resourceType", resourceType},
                                              {"resourceId", resourceId}});
        return decodeRecord(
            calls_.send({GET, "/api/organizations/{}/authorization/grants/effective"},
                        {organizationId}, {}, query),
            decodeEffectivePermissions);
    }

    ApiResult<std::vector<records::Principal>> searchPrincipals(const std::string& organizationId,
                                                                const std::string& query) override {
        return wholeList<records::Principal>(
            [&](auto& sink) { return searchPrincipals(organizationId, query, sink); });
    }

    std::string searchPrincipals(const std::string& organizationId, const std::string& query,
                                 port::ListSink<records::Principal>& sink) override {
        return decodeList(
            calls_.send({GET, "/api/organizations/{}/authorization/grants/principals"},
                        {organizationId}, {}, query.empty() ? "" : buildQuery({{"query", query}})),
            decodePrincipal, sink);
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::AccessGateway> makeHttpAccessGateway(ServiceCalls& calls) {
    return std::make_unique<HttpAccessGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
