#include "output/organization_renderers.hpp"

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Organization;

const ColumnTable<Organization> kOrganizations{{
    {"ID", [](const Organization& o) { return o.id; }},
    {"NAME", [](const Organization& o) { return o.name; }},
    {"SLUG", [](const Organization& o) { return o.slug; }},
    {"ROLE", [](const Organization& o) { return o.role; }},
    {"PERSONAL", [](const Organization& o) { return yesNo(o.personal); }},
}};

}  // namespace

void renderOrganization(const OutputWriter& writer, const Organization& organization,
                        std::string_view json) {
    renderDetail(writer, organization, json, kOrganizations);
}

StreamedListPrinter<Organization> organizationsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Organization>(writer, kOrganizations);
}

}  // namespace velmora::velm::output
