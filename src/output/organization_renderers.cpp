#include "output/organization_renderers.hpp"

#include "output/record_table_rendering.hpp"

namespace velmora::velm::output {
namespace {

using records::Organization;

const TableRow kHeaders = {"ID", "NAME", "SLUG", "ROLE", "PERSONAL"};

const std::string& idOf(const Organization& organization) {
    return organization.id;
}

TableRow rowOf(const Organization& o) {
    return {o.id, o.name, o.slug, o.role, yesNo(o.personal)};
}

}  // namespace

void renderOrganization(const OutputWriter& writer, const Organization& organization,
                        std::string_view json) {
    renderRecordRow(writer, organization, json, kHeaders, idOf, rowOf);
}

void renderOrganizations(const OutputWriter& writer, const std::vector<Organization>& organizations,
                         std::string_view json) {
    renderRecordRows(writer, organizations, json, kHeaders, idOf, rowOf);
}

}  // namespace velmora::velm::output
