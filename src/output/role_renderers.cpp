#include "output/role_renderers.hpp"

#include <string>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Role;
using records::RolePreview;

const ColumnTable<Role> kRoles{{
    {"ID", [](const Role& r) { return r.id; }},
    {"NAME", [](const Role& r) { return r.name; }},
    {"KIND", [](const Role& r) { return r.kind; }},
    {"VERSION", [](const Role& r) { return std::to_string(r.version); }},
    {"PERMISSIONS", [](const Role& r) { return joinWithCommas(r.permissions); }},
    {"SCOPES", [](const Role& r) { return joinWithCommas(r.assignableScopeTypes); }},
}};

const ColumnTable<Role> kRole =
    extended(kRoles, {{"ARCHIVED", [](const Role& r) { return yesNo(r.archived); }}});

const ColumnTable<RolePreview> kPreview{{
    {"EXPLICIT PERMISSIONS",
     [](const RolePreview& p) { return joinWithCommas(p.explicitPermissions); }},
    {"DERIVED PERMISSIONS",
     [](const RolePreview& p) { return joinWithCommas(p.derivedPermissions); }},
    {"ASSIGNABLE SCOPES",
     [](const RolePreview& p) { return joinWithCommas(p.assignableScopeTypes); }},
}};

}  // namespace

void renderRole(const OutputWriter& writer, const Role& role, std::string_view json) {
    renderDetail(writer, role, json, kRole, [&] {
        if (!role.description.empty()) {
            writer.writeLine("");
            writer.writeLine(role.description);
        }
    });
}

StreamedListPrinter<Role> rolesPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Role>(writer, kRoles);
}

void renderRolePreview(const OutputWriter& writer, const RolePreview& preview,
                       std::string_view json) {
    // Quiet: one explicit permission per line, none at all for an empty preview.
    if (writer.isQuiet() && !writer.isJson()) {
        writeQuietLines(writer, preview.explicitPermissions,
                        [](const std::string& code) { return code; });
        return;
    }
    renderDetail(writer, preview, json, kPreview);
}

}  // namespace velmora::velm::output
