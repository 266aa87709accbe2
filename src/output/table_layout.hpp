#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::velm::output {

using TableRow = std::vector<std::string>;

/// Writes left-aligned columns, each padded to its widest cell (in terminal columns, see
/// displayWidth) plus two spaces, under a header line. Rows may be shorter than the header;
/// longer rows are cut to its width.
void writeTable(std::ostream& out, const TableRow& headers, const std::vector<TableRow>& rows);

/// The same table from `rowCount` rows made on demand: `rowAt(i)` is called twice for each row,
/// once to measure and once to write, so a long table never holds more than one row.
void writeTable(std::ostream& out, const TableRow& headers, std::size_t rowCount,
                const std::function<TableRow(std::size_t)>& rowAt);

/// The same table from `rowCount` rows of as many cells as there are headers, each read where it
/// is kept: `cellAt(row, column)`, called twice for each cell.
void writeTable(std::ostream& out, const TableRow& headers, std::size_t rowCount,
                const std::function<std::string_view(std::size_t, std::size_t)>& cellAt);

}  // namespace velmora::velm::output
