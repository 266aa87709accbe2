#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderOrganization(const OutputWriter& writer, const records::Organization& organization,
                        std::string_view json);

StreamedListPrinter<records::Organization> organizationsPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
