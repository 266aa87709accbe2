#pragma once

#include <string_view>
#include <vector>

#include "output/output_writer.hpp"
#include "records/access.hpp"

namespace velmora::velm::output {

// In JSON mode each renderer prints `json` unchanged; it never parses it.

void renderGrant(const OutputWriter& writer, const records::Grant& grant, std::string_view json);

void renderGrants(const OutputWriter& writer, const std::vector<records::Grant>& grants,
                  std::string_view json);

}  // namespace velmora::velm::output
