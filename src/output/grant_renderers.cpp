#include "output/grant_renderers.hpp"

#include "output/authorization_cells.hpp"

namespace velmora::velm::output {

using namespace access_cells;

using records::Grant;

namespace {

TableRow grantRow(const Grant& grant) {
    return {grant.id,
            typeAndId(grant.principalType, grant.principalId),
            grant.roleId,
            typeAndId(grant.scopeType, grant.scopeId),
            std::to_string(grant.revision),
            orDash(grant.expiresAt)};
}

}  // namespace

void renderGrant(const OutputWriter& writer, const Grant& grant, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writer.writeJson(grant.id + '\n');
        return;
    }
    TableRow row = grantRow(grant);
    row.push_back(orDash(grant.revokedAt));
    writer.printTable({"ID", "PRINCIPAL", "ROLE", "SCOPE", "REVISION", "EXPIRES", "REVOKED"},
                      {row});
}

void renderGrants(const OutputWriter& writer, const std::vector<Grant>& grants,
                  std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writeQuietLines(writer, grants, [](const Grant& grant) { return grant.id; });
        return;
    }
    std::vector<TableRow> rows;
    for (const Grant& grant : grants) {
        rows.push_back(grantRow(grant));
    }
    writer.printTable({"ID", "PRINCIPAL", "ROLE", "SCOPE", "REVISION", "EXPIRES"}, rows);
}

}  // namespace velmora::velm::output
