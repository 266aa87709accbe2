#include "output/run_renderers.hpp"

#include <cstdio>

#include "output/table_cells.hpp"

namespace velmora::velm::output {
namespace {

using records::Execution;
using records::ExecutionLogEntry;
using records::TestReport;

const TableRow kExecutionHeaders = {"ID", "PIPELINE", "NUMBER", "STATUS", "STARTED"};

TableRow executionRow(const Execution& run) {
    return {run.id, run.pipelineName.empty() ? run.pipelineId : run.pipelineName,
            run.executionNumber ? std::to_string(*run.executionNumber) : "-", run.status,
            orDash(run.startedAt)};
}

std::string logLine(const ExecutionLogEntry& entry) {
    const std::string& action = entry.actionName.empty() ? entry.actionType : entry.actionName;
    return entry.timestamp + " [" + action + "] " + entry.message + '\n';
}

TableRow reportRow(const TestReport& report) {
    return {report.actionName.empty() ? report.actionId : report.actionName,
            report.format,
            std::to_string(report.tests),
            std::to_string(report.failures),
            std::to_string(report.errors),
            std::to_string(report.skipped),
            formatFixedSix(report.durationSeconds)};
}

}  // namespace

std::string formatFixedSix(double value) {
    // "%.6f" of the largest double needs 317 characters with the sign and the terminator.
    char buffer[320];
    const int length = std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

void renderExecution(const OutputWriter& writer, const Execution& run, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(run.id + '\n');
    } else {
        writer.printTable(kExecutionHeaders, {executionRow(run)});
    }
}

void renderExecutions(const OutputWriter& writer, const std::vector<Execution>& runs,
                      std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        for (const Execution& run : runs) {
            writer.writeJson(run.id + '\n');
        }
    } else {
        std::vector<TableRow> rows;
        rows.reserve(runs.size());
        for (const Execution& run : runs) {
            rows.push_back(executionRow(run));
        }
        writer.printTable(kExecutionHeaders, rows);
    }
}

void renderLogEntries(const OutputWriter& writer, const std::vector<ExecutionLogEntry>& entries,
                      std::string_view json, std::size_t firstIndex) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    // The service may hand back a shorter list than a previous pass saw; print nothing then.
    for (std::size_t index = firstIndex; index < entries.size(); ++index) {
        writer.writeJson(logLine(entries[index]));
    }
}

void renderTestReports(const OutputWriter& writer, const std::vector<TestReport>& reports,
                       std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        for (const TestReport& report : reports) {
            writer.writeJson(report.id + '\n');
        }
    } else {
        std::vector<TableRow> rows;
        rows.reserve(reports.size());
        for (const TestReport& report : reports) {
            rows.push_back(reportRow(report));
        }
        writer.printTable({"ACTION", "FORMAT", "TESTS", "FAILURES", "ERRORS", "SKIPPED", "SECONDS"},
                          rows);
    }
}

}  // namespace velmora::velm::output
