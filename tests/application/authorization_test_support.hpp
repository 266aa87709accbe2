/*
 * Builds the fixed authorization records that tests share. The ids fit together: the roles and the
 * grant belong to "org-1", the first organization, and the grant hands out "role-2", the custom
 * role. The results pair the records with a short JSON text that isn't a full rendering of them.
 */
#pragma once

#include <string>
#include <vector>

#include "application/support/application_harness.hpp"
#include "records/access.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::application::testing {

inline records::ApiResult<std::vector<records::Organization>> sampleOrganizations() {
    return {{{"org-1", "Acme", "acme", false, "OWNER", "", ""},
             {"org-2", "Beta", "beta", false, "MEMBER", "", ""}},
            "[]"};
}

// The kind follows from the system code: "VIEWER" gives SYSTEM, an empty code gives CUSTOM. It is
// read from role.systemCode because the parameter has already been moved from.
inline records::Role sampleRole(std::string id, std::string name, std::string systemCode = "") {
    records::Role role;
    role.id = std::move(id);
    role.organizationId = "org-1";
    role.systemCode = std::move(systemCode);
    role.name = std::move(name);
    role.kind = role.systemCode.empty() ? "CUSTOM" : "SYSTEM";
    role.version = 3;
    role.permissions = {"project.read", "project.write"};
    role.assignableScopeTypes = {"PROJECT"};
    return role;
}

inline records::ApiResult<std::vector<records::Role>> sampleRoles() {
    return {{sampleRole("role-1", "Viewer", "VIEWER"), sampleRole("role-2", "Deployer")},
            R"([{"id":"role-1"},{"id":"role-2"}])"};
}

inline records::AuthorizationCatalog sampleCatalog() {
    records::AuthorizationCatalog catalog;
    catalog.version = 7;
    catalog.resourceTypes = {"ORGANIZATION", "WORKSPACE", "PROJECT"};
    // "pipeline.run" names a type that resourceTypes leaves out on purpose for the checks: adding
    // PIPELINE there would break the test that expects it to be unknown.
    catalog.permissions = {{"project.read", "PROJECT", "RESOURCE", false, false},
                           {"project.write", "PROJECT", "RESOURCE", false, true},
                           {"pipeline.run", "PIPELINE", "PARENT", true, true}};
    return catalog;
}

inline records::ApiResult<records::AuthorizationCatalog> sampleCatalogResult() {
    return {sampleCatalog(), R"({"version":7})"};
}

inline records::Grant sampleGrant() {
    records::Grant grant;
    grant.id = "gr-1";
    grant.organizationId = "org-1";
    grant.principalType = "USER";
    grant.principalId = "u-9";
    grant.roleId = "role-2";
    grant.scopeType = "PROJECT";
    grant.scopeId = "p-1";
    grant.revision = 4;
    return grant;
}

}  // namespace velmora::velm::application::testing
