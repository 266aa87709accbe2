#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/access.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

// In JSON mode each renderer prints `json` unchanged; it never parses it.

void renderGrant(const OutputWriter& writer, const application::port::Grant& grant,
                 std::string_view json);

void renderGrants(const OutputWriter& writer, const std::vector<application::port::Grant>& grants,
                  std::string_view json);

}  // namespace velmora::velm::output
