#include "output/table_layout.hpp"

#include <algorithm>

namespace velmora::velm::output {
namespace {

constexpr std::size_t columnGap = 2;

void writeRow(std::ostream& out, const TableRow& cells, const std::vector<std::size_t>& widths) {
    const std::size_t count = std::min(cells.size(), widths.size());
    for (std::size_t column = 0; column < count; ++column) {
        const std::string& cell = cells[column];
        out << cell;
        // The last column is padded too: every line ends with its trailing spaces.
        for (std::size_t pad = cell.size(); pad < widths[column] + columnGap; ++pad) {
            out.put(' ');
        }
    }
    out.put('\n');
}

}  // namespace

void writeTable(std::ostream& out, const TableRow& headers, const std::vector<TableRow>& rows) {
    std::vector<std::size_t> widths;
    widths.reserve(headers.size());
    for (const std::string& header : headers) {
        widths.push_back(header.size());
    }
    for (const TableRow& row : rows) {
        const std::size_t count = std::min(row.size(), widths.size());
        for (std::size_t column = 0; column < count; ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }

    writeRow(out, headers, widths);
    for (const TableRow& row : rows) {
        writeRow(out, row, widths);
    }
}

}  // namespace velmora::velm::output
