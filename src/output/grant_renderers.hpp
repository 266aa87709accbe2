#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/access.hpp"

namespace velmora::velm::output {

// In JSON mode each renderer prints `json` unchanged; it never parses it.

void renderGrant(const OutputWriter& writer, const records::Grant& grant, std::string_view json);

StreamedListPrinter<records::Grant> grantsPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
