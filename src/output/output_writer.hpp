#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_mode.hpp"
#include "output/table_layout.hpp"

namespace velmora::velm::output {

/// Prints one command's result in the mode the user chose: JSON wins over --quiet, which wins over
/// tables. Made on the stack of each use case; owns nothing.
class OutputWriter {
  public:
    /// Takes each JSON document in place of the output stream (a --jq filter).
    using JsonSink = std::function<void(std::string_view document)>;

    OutputWriter(OutputMode mode, std::ostream& out, JsonSink jsonSink = {});

    bool isJson() const { return format_ == OutputFormat::Json; }
    bool isQuiet() const { return quiet_; }

    /// Writes a JSON document as given, ending it with a newline unless it already ends with one,
    /// or hands it to the JSON sink when there is one. Writes whatever the mode.
    void writeJson(std::string_view text) const;

    /// Writes text that is no JSON document as given (the --quiet lines, log lines, a pull
    /// request's summary), ending it with a newline unless it already ends with one. Writes
    /// whatever the mode.
    void writeText(std::string_view text) const;

    /// An informational line; only table mode without --quiet shows it.
    void writeLine(std::string_view text) const;

    /// Writes whatever the mode; renderers call it for the table form only.
    void printTable(const TableRow& headers, const std::vector<TableRow>& rows) const;
    /// The same from rows made on demand (see writeTable), for long lists.
    void printTable(const TableRow& headers, std::size_t rowCount,
                    const std::function<TableRow(std::size_t)>& rowAt) const;
    /// The same from cells read where they are kept (see writeTable), for long lists.
    void printTable(const TableRow& headers, std::size_t rowCount,
                    const std::function<std::string_view(std::size_t, std::size_t)>& cellAt) const;

    /// The ending of a command that changes something: the value in JSON mode, else the line.
    void writeOutcome(const nlohmann::json& value, std::string_view line) const;

  private:
    OutputFormat format_;
    bool quiet_;
    std::ostream& out_;
    JsonSink jsonSink_;
};

/// The program's own JSON form: no whitespace, members in ascending key order, non-ASCII text as
/// UTF-8. Bytes that are not valid UTF-8 become U+FFFD rather than failing the whole document.
std::string toCompactJson(const nlohmann::json& value);

}  // namespace velmora::velm::output
