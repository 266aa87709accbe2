#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmora::velm::output {

using TableRow = std::vector<std::string>;

/// Writes left-aligned columns, each padded to its widest cell (in terminal columns, see
/// displayWidth) plus two spaces, under a header line. Rows may be shorter than the header;
/// longer rows are cut to its width.
void writeTable(std::ostream& out, const TableRow& headers, const std::vector<TableRow>& rows);

}  // namespace velmora::velm::output
