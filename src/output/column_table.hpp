#pragma once

#include <functional>
#include <initializer_list>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/cell_store.hpp"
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
        writer.writeText(std::string(key(item)) + '\n');
    }
}

/// The table of `records` alone, whatever the mode (no JSON or --quiet form of its own): a
/// section of a record's output, or a list that prints as a table in every mode. Headings are
/// printed even when there are no records; rows are made as they are measured and written.
template <typename Record>
void printTableOf(const OutputWriter& writer, const std::vector<Record>& records,
                  const ColumnTable<Record>& table) {
    writer.printTable(table.headings(), records.size(),
                      [&](std::size_t index) { return table.row(records[index]); });
}

/// A list printed as it streams in, from its records handed one by one as they are decoded,
/// keeping only what it will print: nothing under JSON output (the reply is printed as received),
/// each record's key under --quiet, else its table cells. Nothing is written before `print`, so a
/// list that fails part-way prints nothing.
template <typename Record>
class StreamedListPrinter {
  public:
    StreamedListPrinter(const OutputWriter& writer, ColumnTable<Record> table)
        : writer_(writer),
          table_(std::move(table)),
          cells_(writer.isQuiet() ? 1 : table_.columns.size()) {}

    /// Whether `add` keeps anything: JSON output reads no record.
    bool wantsRecords() const { return !writer_.isJson(); }

    /// Told about how many records will come.
    void expect(std::size_t count) { cells_.reserve(count); }

    void add(const Record& record) {
        if (!wantsRecords()) {
            return;
        }
        if (writer_.isQuiet()) {
            cells_.add(table_.key(record));
            return;
        }
        for (const Column<Record>& column : table_.columns) {
            cells_.add(column.cell(record));
        }
    }

    /// The JSON text as received, one key per line under --quiet, else the table.
    void print(std::string_view json) const {
        if (writer_.isJson()) {
            writer_.writeJson(json);
        } else if (writer_.isQuiet()) {
            writeQuietLines(writer_, std::views::iota(std::size_t{0}, cells_.rows()),
                            [this](std::size_t row) { return cells_.cell(row, 0); });
        } else {
            writer_.printTable(
                table_.headings(), cells_.rows(),
                [this](std::size_t row, std::size_t column) { return cells_.cell(row, column); });
        }
    }

  private:
    const OutputWriter& writer_;
    ColumnTable<Record> table_;
    CellStore cells_;
};

/// A list already held whole: the JSON text as received, each record's key on its own line under
/// --quiet, else its table.
template <typename Record>
void printHeldList(const OutputWriter& writer, const std::vector<Record>& records,
                   std::string_view json, const ColumnTable<Record>& table) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writeQuietLines(writer, records,
                        [&table](const Record& record) { return table.key(record); });
    } else {
        printTableOf(writer, records, table);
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
        writer.writeText(table.key(record) + '\n');
    } else {
        writer.printTable(table.headings(), {table.row(record)});
        if (more) {
            more();
        }
    }
}

}  // namespace velmora::velm::output
