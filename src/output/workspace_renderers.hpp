#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/workspace.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

void renderWorkspace(const OutputWriter& writer, const application::port::Workspace& workspace,
                     std::string_view json);

void renderWorkspaces(const OutputWriter& writer,
                      const std::vector<application::port::Workspace>& workspaces,
                      std::string_view json);

}  // namespace velmora::velm::output
