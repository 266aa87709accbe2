#pragma once

#include <string_view>
#include <vector>

#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderOrganization(const OutputWriter& writer, const records::Organization& organization,
                        std::string_view json);

void renderOrganizations(const OutputWriter& writer,
                         const std::vector<records::Organization>& organizations,
                         std::string_view json);

}  // namespace velmora::velm::output
