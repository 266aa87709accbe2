#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/project.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

void renderProject(const OutputWriter& writer, const application::port::Project& project,
                   std::string_view json);

void renderProjects(const OutputWriter& writer,
                    const std::vector<application::port::Project>& projects, std::string_view json);

void renderRepositoryTree(const OutputWriter& writer, const application::port::RepositoryTree& tree,
                          std::string_view json);

/// One action, then its description and its outputs as a second table when it has them.
void renderAction(const OutputWriter& writer, const application::port::Action& action,
                  std::string_view json);

void renderActions(const OutputWriter& writer,
                   const std::vector<application::port::Action>& actions, std::string_view json);

}  // namespace velmora::velm::output
