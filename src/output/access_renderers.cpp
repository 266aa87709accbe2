/*
 * Turns access-control records into terminal output. Constant column tables pair each heading with
 * a captureless function that fills its cell, and the render functions hand a record, its JSON
 * text and one of these tables to the shared printers of column_table.hpp, which choose between
 * JSON, quiet keys and a table. Principals take another path: their printer is returned to the
 * caller, who feeds it records one by one and then prints.
 */
#include "output/access_renderers.hpp"

#include "output/authorization_cells.hpp"
#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using namespace access_cells;

using records::AuthorizationCatalog;
using records::AuthorizationDecision;
using records::Capabilities;
using records::EffectivePermissions;
using records::PermissionDefinition;
using records::Principal;

// No quiet key is given, so --quiet falls back to the first column: moving PERMISSION from the
// front would change what scripts read.
const ColumnTable<PermissionDefinition> kPermissions{{
    {"PERMISSION", [](const PermissionDefinition& p) { return p.code; }},
    {"SUBJECT", [](const PermissionDefinition& p) { return p.subjectType; }},
    {"EVALUATED ON", [](const PermissionDefinition& p) { return p.evaluationType; }},
    {"INTERNAL", [](const PermissionDefinition& p) { return yesNo(p.internal); }},
    {"ON PARENT", [](const PermissionDefinition& p) { return yesNo(p.evaluatedOnParent); }},
}};

// Serves the JSON and table forms only, since renderCapabilities handles --quiet before reaching
// it.
const ColumnTable<AuthorizationDecision> kCapabilityDecisions{{
    {"PERMISSION", [](const AuthorizationDecision& d) { return d.permission; }},
    {"ALLOWED", [](const AuthorizationDecision& d) { return yesNo(d.allowed); }},
    {"ROLE", [](const AuthorizationDecision& d) { return d.roleId; }},
    {"GRANT", [](const AuthorizationDecision& d) { return d.grantId; }},
    {"IMPLICATION",
     [](const AuthorizationDecision& d) { return joinWithCommas(d.implicationPath); }},
    {"REASON", [](const AuthorizationDecision& d) { return d.reason; }},
}};

// The second member is the quiet key, which replaces the first column: a decision with `allowed`
// false prints "denied" under --quiet, not its permission. An empty granted scope type shows as
// "-", while type "project" with id "42" shows as "project:42".
const ColumnTable<AuthorizationDecision> kDecision{
    {
        {"PERMISSION", [](const AuthorizationDecision& d) { return d.permission; }},
        {"RESOURCE",
         [](const AuthorizationDecision& d) { return typeAndId(d.resourceType, d.resourceId); }},
        {"ALLOWED", [](const AuthorizationDecision& d) { return yesNo(d.allowed); }},
        {"ROLE", [](const AuthorizationDecision& d) { return orDash(d.roleId); }},
        {"GRANT", [](const AuthorizationDecision& d) { return orDash(d.grantId); }},
        {"GRANTED SCOPE", [](const AuthorizationDecision& d) { return grantedScope(d); }},
        {"IMPLICATION",
         [](const AuthorizationDecision& d) { return joinedOrDash(d.implicationPath); }},
        {"REASON", [](const AuthorizationDecision& d) { return d.reason; }},
    },
    [](const AuthorizationDecision& d) { return std::string(d.allowed ? "allowed" : "denied"); },
};

// The quiet key is the first column here too, so --quiet lists permission codes. There is no
// ALLOWED column.
const ColumnTable<AuthorizationDecision> kEffective{{
    {"PERMISSION", [](const AuthorizationDecision& d) { return d.permission; }},
    {"ROLE", [](const AuthorizationDecision& d) { return d.roleId; }},
    {"GRANT", [](const AuthorizationDecision& d) { return d.grantId; }},
    {"GRANTED SCOPE",
     [](const AuthorizationDecision& d) {
         return typeAndId(d.grantedScopeType, d.grantedScopeId);
     }},
    {"IMPLICATION",
     [](const AuthorizationDecision& d) { return joinWithCommas(d.implicationPath); }},
}};

// Needs its own quiet key because the first column is the type, which would not tell two
// principals of one type apart.
const ColumnTable<Principal> kPrincipals{
    {
        {"TYPE", [](const Principal& p) { return p.principalType; }},
        {"ID", [](const Principal& p) { return p.principalId; }},
        {"NAME", [](const Principal& p) { return p.name; }},
        {"DETAIL", [](const Principal& p) { return p.detail; }},
    },
    [](const Principal& p) { return p.principalId; },
};

}  // namespace

// Only the permissions go through the table; the version and resource types are plain lines
// written ahead of it, closed by an empty line.
void renderAuthorizationCatalog(const OutputWriter& writer, const AuthorizationCatalog& catalog,
                                std::string_view json) {
    writer.writeLine("Catalog version: " + std::to_string(catalog.version));
    writer.writeLine("Resource types: " + joinWithCommas(catalog.resourceTypes));
    writer.writeLine("");
    printHeldList(writer, catalog.permissions, json, kPermissions);
}

void renderCapabilities(const OutputWriter& writer, const Capabilities& capabilities,
                        std::string_view json) {
    // The quiet form is the allowed permissions, which the decisions' table only implies.
    if (writer.isQuiet() && !writer.isJson()) {
        // Prints `allowedPermissions` as received rather than filtering `decisions`. When JSON and
        // quiet are both set this branch is skipped, and printHeldList tests JSON first, so JSON
        // wins.
        writeQuietLines(writer, capabilities.allowedPermissions,
                        [](const std::string& code) { return code; });
        return;
    }
    writer.writeLine(typeAndId(capabilities.resourceType, capabilities.resourceId));
    printHeldList(writer, capabilities.decisions, json, kCapabilityDecisions);
}

void renderAuthorizationDecision(const OutputWriter& writer, const AuthorizationDecision& decision,
                                 std::string_view json) {
    renderDetail(writer, decision, json, kDecision);
}

void renderEffectivePermissions(const OutputWriter& writer, const EffectivePermissions& effective,
                                std::string_view json) {
    // Principal first, then resource: "user:7 on project:42".
    writer.writeLine(typeAndId(effective.principalType, effective.principalId) + " on " +
                     typeAndId(effective.resourceType, effective.resourceId));
    printHeldList(writer, effective.permissions, json, kEffective);
}

// The printer copies the table but keeps a reference to `writer`, so the writer must outlive it.
StreamedListPrinter<Principal> principalsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Principal>(writer, kPrincipals);
}

}  // namespace velmora::velm::output
