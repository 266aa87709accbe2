#include "output/run_renderers.hpp"

#include <cstdio>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Execution;
using records::ExecutionLogEntry;
using records::TestReport;

const ColumnTable<Execution> kExecutions{{
    {"ID", [](const Execution& r) { return r.id; }},
    {"PIPELINE",
     [](const Execution& r) { return r.pipelineName.empty() ? r.pipelineId : r.pipelineName; }},
    {"NUMBER",
     [](const Execution& r) {
         return r.executionNumber ? std::to_string(*r.executionNumber) : std::string("-");
     }},
    {"STATUS", [](const Execution& r) { return r.status; }},
    {"STARTED", [](const Execution& r) { return orDash(r.startedAt); }},
}};

const ColumnTable<TestReport> kReports{
    {
        {"ACTION",
         [](const TestReport& t) { return t.actionName.empty() ? t.actionId : t.actionName; }},
        {"FORMAT", [](const TestReport& t) { return t.format; }},
        {"TESTS", [](const TestReport& t) { return std::to_string(t.tests); }},
        {"FAILURES", [](const TestReport& t) { return std::to_string(t.failures); }},
        {"ERRORS", [](const TestReport& t) { return std::to_string(t.errors); }},
        {"SKIPPED", [](const TestReport& t) { return std::to_string(t.skipped); }},
        {"SECONDS", [](const TestReport& t) { return formatFixedSix(t.durationSeconds); }},
    },
    [](const TestReport& t) { return t.id; },
};

std::string logLine(const ExecutionLogEntry& entry) {
    const std::string& action = entry.actionName.empty() ? entry.actionType : entry.actionName;
    return entry.timestamp + " [" + action + "] " + entry.message + '\n';
}

}  // namespace

std::string formatFixedSix(double value) {
    // "%.6f" of the largest double needs 317 characters with the sign and the terminator.
    char buffer[320];
    const int length = std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

void renderExecution(const OutputWriter& writer, const Execution& run, std::string_view json) {
    renderDetail(writer, run, json, kExecutions);
}

void renderExecutions(const OutputWriter& writer, const std::vector<Execution>& runs,
                      std::string_view json) {
    printHeldList(writer, runs, json, kExecutions);
}

void renderLogEntries(const OutputWriter& writer, const std::vector<ExecutionLogEntry>& entries,
                      std::string_view json, std::size_t firstIndex) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    // The service may hand back a shorter list than a previous pass saw; print nothing then.
    for (std::size_t index = firstIndex; index < entries.size(); ++index) {
        writer.writeText(logLine(entries[index]));
    }
}

StreamedListPrinter<TestReport> testReportsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<TestReport>(writer, kReports);
}

}  // namespace velmora::velm::output
