#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_writer.hpp"
#include "output/table_cells.hpp"

namespace velmora::velm::output {

/// One column of a record table: its heading and how a record fills its cell.
template <typename Record>
struct Column {
    std::string_view heading;
    std::string (*cell)(const Record&);
};

/// How records of one kind print: their columns, and what stands for a record under --quiet
/// (its first column unless `quietKey` is given).
template <typename Record>
struct ColumnTable {
    std::vector<Column<Record>> columns;
    std::string (*quietKey)(const Record&) = nullptr;

    TableRow headings() const {
        TableRow row;
        row.reserve(columns.size());
        for (const Column<Record>& column : columns) {
            row.emplace_back(column.heading);
        }
        return row;
    }

    TableRow row(const Record& record) const {
        TableRow cells;
        cells.reserve(columns.size());
        for (const Column<Record>& column : columns) {
            cells.push_back(column.cell(record));
        }
        return cells;
    }

    std::string key(const Record& record) const {
        return quietKey != nullptr ? quietKey(record) : columns.front().cell(record);
    }
};

/// `table` with `extra` columns after its own: a record's own table often shows more than its list.
template <typename Record>
ColumnTable<Record> extended(ColumnTable<Record> table,
                             std::initializer_list<Column<Record>> extra) {
    table.columns.insert(table.columns.end(), extra);
    return table;
}

/// Each item's key on its own line: the --quiet form of every list.
template <typename Range, typename Key>
void writeQuietLines(const OutputWriter& writer, const Range& items, Key key) {
    for (const auto& item : items) {
        writer.writeJson(std::string(key(item)) + '\n');
    }
}

/// The table of `records`, headings included even when there are none. Rows are made as they
/// are measured and written, so a long list's cells are never all held at once.
template <typename Record>
void printRows(const OutputWriter& writer, const std::vector<Record>& records,
               const ColumnTable<Record>& table) {
    writer.printTable(table.headings(), records.size(),
                      [&](std::size_t index) { return table.row(records[index]); });
}

/// Every list: the JSON text as received, one key per line under --quiet, else the table.
template <typename Record>
void renderList(const OutputWriter& writer, const std::vector<Record>& records,
                std::string_view json, const ColumnTable<Record>& table) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writeQuietLines(writer, records, [&](const Record& record) { return table.key(record); });
    } else {
        printRows(writer, records, table);
    }
}

/// Every single record: the JSON text as received, its key under --quiet, else its one-row
/// table followed by whatever `more` prints (further sections in table mode only).
template <typename Record>
void renderDetail(const OutputWriter& writer, const Record& record, std::string_view json,
                  const ColumnTable<Record>& table, const std::function<void()>& more = {}) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(table.key(record) + '\n');
    } else {
        writer.printTable(table.headings(), {table.row(record)});
        if (more) {
            more();
        }
    }
}

}  // namespace velmora::velm::output
