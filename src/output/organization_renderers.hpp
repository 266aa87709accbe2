#pragma once

#include <string_view>
#include <vector>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderOrganization(const OutputWriter& writer, const records::Organization& organization,
                        std::string_view json);

void renderOrganizations(const OutputWriter& writer,
                         const std::vector<records::Organization>& organizations,
                         std::string_view json);

/// As renderOrganizations, for a list printed as its records are decoded.
ListPrinter<records::Organization> organizationsPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
