#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/workspace.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

void renderOrganization(const OutputWriter& writer,
                        const application::port::Organization& organization, std::string_view json);

void renderOrganizations(const OutputWriter& writer,
                         const std::vector<application::port::Organization>& organizations,
                         std::string_view json);

}  // namespace velmora::velm::output
