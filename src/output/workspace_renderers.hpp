#pragma once

#include <string_view>
#include <vector>

#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderWorkspace(const OutputWriter& writer, const records::Workspace& workspace,
                     std::string_view json);

void renderWorkspaces(const OutputWriter& writer, const std::vector<records::Workspace>& workspaces,
                      std::string_view json);

}  // namespace velmora::velm::output
