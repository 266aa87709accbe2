#pragma once

#include <string_view>
#include <vector>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderWorkspace(const OutputWriter& writer, const records::Workspace& workspace,
                     std::string_view json);

void renderWorkspaces(const OutputWriter& writer, const std::vector<records::Workspace>& workspaces,
                      std::string_view json);

/// As renderWorkspaces, for a list printed as its records are decoded.
ListPrinter<records::Workspace> workspacesPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
