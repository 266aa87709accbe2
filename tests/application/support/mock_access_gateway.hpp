#pragma once

#include <gmock/gmock.h>

#include "application/port/access_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockAccessGateway : public AccessGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockAccessGateway();
    ~MockAccessGateway() override;

    MOCK_METHOD(ApiResult<AuthorizationCatalog>, getAuthorizationCatalog, (), (override));
    MOCK_METHOD(ApiResult<Capabilities>, getCapabilities, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<AuthorizationDecision>, getAuthorizationDecision,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Role>>, listRoles, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Role>, getRole, (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<RolePreview>, previewRole, (const std::string&, const RoleDraft&),
                (override));
    MOCK_METHOD(ApiResult<Role>, createRole, (const std::string&, const RoleDraft&), (override));
    MOCK_METHOD(ApiResult<Role>, updateRole,
                (const std::string&, const std::string&, const RoleDraft&), (override));
    MOCK_METHOD(ApiResult<Role>, duplicateRole,
                (const std::string&, const std::string&, const std::string&, const std::string&),
                (override));
    MOCK_METHOD(void, deleteRole, (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<Grant>>, listGrants,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<Grant>, createGrant, (const std::string&, const GrantDraft&), (override));
    MOCK_METHOD(ApiResult<Grant>, updateGrant,
                (const std::string&, const std::string&, const GrantDraft&), (override));
    MOCK_METHOD(void, revokeGrant, (const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<EffectivePermissions>, getEffectivePermissions,
                (const std::string&, const std::string&, const std::string&, const std::string&,
                 const std::string&),
                (override));
    MOCK_METHOD(ApiResult<std::vector<Principal>>, searchPrincipals,
                (const std::string&, const std::string&), (override));
};

}  // namespace velmora::velm::application::testing
