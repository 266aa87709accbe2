#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/output_writer.hpp"
#include "output/table_cells.hpp"

namespace velmora::velm::output {

// The shape shared by renderers whose records print as plain rows: JSON text as received, one
// identifier per record under --quiet, otherwise a table with one row per record.

template <typename Record, typename IdOf, typename RowOf>
void renderRecordRows(const OutputWriter& writer, const std::vector<Record>& records,
                      std::string_view json, const TableRow& headers, IdOf idOf, RowOf rowOf) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        for (const Record& record : records) {
            writer.writeJson(std::string(idOf(record)) + '\n');
        }
        return;
    }
    std::vector<TableRow> rows;
    rows.reserve(records.size());
    for (const Record& record : records) {
        rows.push_back(rowOf(record));
    }
    writer.printTable(headers, rows);
}

template <typename Record, typename IdOf, typename RowOf>
void renderRecordRow(const OutputWriter& writer, const Record& record, std::string_view json,
                     const TableRow& headers, IdOf idOf, RowOf rowOf) {
    renderRecordRows(writer, std::vector<Record>{record}, json, headers, idOf, rowOf);
}

}  // namespace velmora::velm::output
