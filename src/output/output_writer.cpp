#include "output/output_writer.hpp"

#include <utility>

namespace velmora::velm::output {

OutputWriter::OutputWriter(OutputMode mode, std::ostream& out, JsonSink jsonSink)
    : format_(mode.format), quiet_(mode.quiet), out_(out), jsonSink_(std::move(jsonSink)) {}

void OutputWriter::writeJson(std::string_view text) const {
    if (jsonSink_) {
        jsonSink_(text);
        return;
    }
    writeText(text);
}

void OutputWriter::writeText(std::string_view text) const {
    out_ << text;
    if (text.empty() || text.back() != '\n') {
        out_.put('\n');
    }
}

void OutputWriter::writeLine(std::string_view text) const {
    if (isJson() || isQuiet()) {
        return;
    }
    out_ << text;
    out_.put('\n');
}

void OutputWriter::printTable(const TableRow& headers, const std::vector<TableRow>& rows) const {
    writeTable(out_, headers, rows);
}

void OutputWriter::printTable(const TableRow& headers, std::size_t rowCount,
                              const std::function<TableRow(std::size_t)>& rowAt) const {
    writeTable(out_, headers, rowCount, rowAt);
}

void OutputWriter::printTable(
    const TableRow& headers, std::size_t rowCount,
    const std::function<std::string_view(std::size_t, std::size_t)>& cellAt) const {
    writeTable(out_, headers, rowCount, cellAt);
}

void OutputWriter::writeOutcome(const nlohmann::json& value, std::string_view line) const {
    if (isJson()) {
        writeJson(toCompactJson(value));
    } else {
        writeLine(line);
    }
}

std::string toCompactJson(const nlohmann::json& value) {
    // nlohmann's default object type is a std::map, so members already come out in ascending
    // bytewise key order.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velmora::velm::output
