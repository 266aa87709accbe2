#include "output/access_renderers.hpp"

#include "output/authorization_cells.hpp"

namespace velmora::velm::output {

using namespace access_cells;

using records::AuthorizationCatalog;
using records::AuthorizationDecision;
using records::Capabilities;
using records::EffectivePermissions;
using records::PermissionDefinition;
using records::Principal;

void renderAuthorizationCatalog(const OutputWriter& writer, const AuthorizationCatalog& catalog,
                                std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writeQuietLines(writer, catalog.permissions,
                        [](const PermissionDefinition& p) { return p.code; });
        return;
    }
    writer.writeJson("Catalog version: " + std::to_string(catalog.version) +
                     "\nResource types: " + joinWithCommas(catalog.resourceTypes) + "\n\n");
    std::vector<TableRow> rows;
    for (const PermissionDefinition& p : catalog.permissions) {
        rows.push_back({p.code, p.subjectType, p.evaluationType, yesNo(p.internal),
                        yesNo(p.evaluatedOnParent)});
    }
    writer.printTable({"PERMISSION", "SUBJECT", "EVALUATED ON", "INTERNAL", "ON PARENT"}, rows);
}

void renderCapabilities(const OutputWriter& writer, const Capabilities& capabilities,
                        std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writeQuietLines(writer, capabilities.allowedPermissions,
                        [](const std::string& code) { return code; });
        return;
    }
    writer.writeJson(typeAndId(capabilities.resourceType, capabilities.resourceId) + '\n');
    std::vector<TableRow> rows;
    for (const AuthorizationDecision& d : capabilities.decisions) {
        rows.push_back({d.permission, yesNo(d.allowed), d.roleId, d.grantId,
                        joinWithCommas(d.implicationPath), d.reason});
    }
    writer.printTable({"PERMISSION", "ALLOWED", "ROLE", "GRANT", "IMPLICATION", "REASON"}, rows);
}

void renderAuthorizationDecision(const OutputWriter& writer, const AuthorizationDecision& decision,
                                 std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writer.writeJson(decision.allowed ? "allowed\n" : "denied\n");
        return;
    }
    const std::string implication =
        decision.implicationPath.empty() ? "-" : joinWithCommas(decision.implicationPath);
    writer.printTable({"PERMISSION", "RESOURCE", "ALLOWED", "ROLE", "GRANT", "GRANTED SCOPE",
                       "IMPLICATION", "REASON"},
                      {{decision.permission, typeAndId(decision.resourceType, decision.resourceId),
                        yesNo(decision.allowed), orDash(decision.roleId), orDash(decision.grantId),
                        grantedScope(decision), implication, decision.reason}});
}

void renderEffectivePermissions(const OutputWriter& writer, const EffectivePermissions& effective,
                                std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writeQuietLines(writer, effective.permissions,
                        [](const AuthorizationDecision& d) { return d.permission; });
        return;
    }
    writer.writeJson(typeAndId(effective.principalType, effective.principalId) + " on " +
                     typeAndId(effective.resourceType, effective.resourceId) + '\n');
    std::vector<TableRow> rows;
    for (const AuthorizationDecision& d : effective.permissions) {
        rows.push_back({d.permission, d.roleId, d.grantId,
                        typeAndId(d.grantedScopeType, d.grantedScopeId),
                        joinWithCommas(d.implicationPath)});
    }
    writer.printTable({"PERMISSION", "ROLE", "GRANT", "GRANTED SCOPE", "IMPLICATION"}, rows);
}

void renderPrincipals(const OutputWriter& writer, const std::vector<Principal>& principals,
                      std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writeQuietLines(writer, principals, [](const Principal& p) { return p.principalId; });
        return;
    }
    std::vector<TableRow> rows;
    for (const Principal& p : principals) {
        rows.push_back({p.principalType, p.principalId, p.name, p.detail});
    }
    writer.printTable({"TYPE", "ID", "NAME", "DETAIL"}, rows);
}

}  // namespace velmora::velm::output
