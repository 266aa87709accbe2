#include "output/grant_renderers.hpp"

#include <string>

#include "output/authorization_cells.hpp"
#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using namespace access_cells;

using records::Grant;

const ColumnTable<Grant> kGrants{{
    {"ID", [](const Grant& g) { return g.id; }},
    {"PRINCIPAL", [](const Grant& g) { return typeAndId(g.principalType, g.principalId); }},
    {"ROLE", [](const Grant& g) { return g.roleId; }},
    {"SCOPE", [](const Grant& g) { return typeAndId(g.scopeType, g.scopeId); }},
    {"REVISION", [](const Grant& g) { return std::to_string(g.revision); }},
    {"EXPIRES", [](const Grant& g) { return orDash(g.expiresAt); }},
}};

const ColumnTable<Grant> kGrant =
    extended(kGrants, {{"REVOKED", [](const Grant& g) { return orDash(g.revokedAt); }}});

}  // namespace

void renderGrant(const OutputWriter& writer, const Grant& grant, std::string_view json) {
    renderDetail(writer, grant, json, kGrant);
}

StreamedListPrinter<Grant> grantsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Grant>(writer, kGrants);
}

}  // namespace velmora::velm::output
