#pragma once

#include <string_view>
#include <vector>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/project.hpp"

namespace velmora::velm::output {

void renderProject(const OutputWriter& writer, const records::Project& project,
                   std::string_view json);

StreamedListPrinter<records::Project> projectsPrinter(const OutputWriter& writer);

void renderRepositoryTree(const OutputWriter& writer, const records::RepositoryTree& tree,
                          std::string_view json);

/// One action, then its description and its outputs as a second table when it has them.
void renderAction(const OutputWriter& writer, const records::Action& action, std::string_view json);

void renderActions(const OutputWriter& writer, const std::vector<records::Action>& actions,
                   std::string_view json);

}  // namespace velmora::velm::output
