#include "output/role_renderers.hpp"

#include "output/authorization_cells.hpp"

namespace velmora::velm::output {

using namespace access_cells;

using records::Role;
using records::RolePreview;

namespace {

TableRow roleRow(const Role& role) {
    return {role.id,
            role.name,
            role.kind,
            std::to_string(role.version),
            joinWithCommas(role.permissions),
            joinWithCommas(role.assignableScopeTypes)};
}

}  // namespace

void renderRole(const OutputWriter& writer, const Role& role, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writer.writeJson(role.id + '\n');
        return;
    }
    TableRow row = roleRow(role);
    row.push_back(yesNo(role.archived));
    writer.printTable({"ID", "NAME", "KIND", "VERSION", "PERMISSIONS", "SCOPES", "ARCHIVED"},
                      {row});
    if (!role.description.empty()) {
        writer.writeJson('\n' + role.description + '\n');
    }
}

void renderRoles(const OutputWriter& writer, const std::vector<Role>& roles,
                 std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writeQuietLines(writer, roles, [](const Role& role) { return role.id; });
        return;
    }
    std::vector<TableRow> rows;
    for (const Role& role : roles) {
        rows.push_back(roleRow(role));
    }
    writer.printTable({"ID", "NAME", "KIND", "VERSION", "PERMISSIONS", "SCOPES"}, rows);
}

void renderRolePreview(const OutputWriter& writer, const RolePreview& preview,
                       std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writeQuietLines(writer, preview.explicitPermissions,
                        [](const std::string& code) { return code; });
        return;
    }
    writer.printTable(
        {"EXPLICIT PERMISSIONS", "DERIVED PERMISSIONS", "ASSIGNABLE SCOPES"},
        {{joinWithCommas(preview.explicitPermissions), joinWithCommas(preview.derivedPermissions),
          joinWithCommas(preview.assignableScopeTypes)}});
}

}  // namespace velmora::velm::output
