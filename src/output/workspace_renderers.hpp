#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderWorkspace(const OutputWriter& writer, const records::Workspace& workspace,
                     std::string_view json);

StreamedListPrinter<records::Workspace> workspacesPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
