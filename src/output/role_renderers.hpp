#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/access.hpp"

namespace velmora::velm::output {

// In JSON mode each renderer prints `json` unchanged; it never parses it.

/// A one-row table, followed by the description when there is one.
void renderRole(const OutputWriter& writer, const records::Role& role, std::string_view json);

StreamedListPrinter<records::Role> rolesPrinter(const OutputWriter& writer);

void renderRolePreview(const OutputWriter& writer, const records::RolePreview& preview,
                       std::string_view json);

}  // namespace velmora::velm::output
