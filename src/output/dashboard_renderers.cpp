#include "output/dashboard_renderers.hpp"

#include <string>

#include "output/column_table.hpp"
#include "output/run_renderers.hpp"

namespace velmora::velm::output {
namespace {

using records::DashboardStats;
using records::PipelineStatus;
using records::RecentActivity;

// The service sends the rate as a percentage already; it is printed as received.
const ColumnTable<DashboardStats> kStats{{
    {"PIPELINES", [](const DashboardStats& s) { return std::to_string(s.totalPipelines); }},
    {"EXECUTIONS TODAY", [](const DashboardStats& s) { return std::to_string(s.executionsToday); }},
    {"SUCCESS RATE", [](const DashboardStats& s) { return formatFixedSix(s.successRate) + "%"; }},
    {"AVERAGE DURATION", [](const DashboardStats& s) { return orDash(s.avgDuration); }},
}};

const ColumnTable<RecentActivity> kActivity{{
    {"RUN", [](const RecentActivity& a) { return a.executionId; }},
    {"PIPELINE", [](const RecentActivity& a) { return a.pipelineName; }},
    {"PROJECT", [](const RecentActivity& a) { return a.projectName; }},
    {"STATUS", [](const RecentActivity& a) { return a.status; }},
    {"WHEN", [](const RecentActivity& a) { return a.timeAgo; }},
    {"MESSAGE", [](const RecentActivity& a) { return a.message; }},
}};

const ColumnTable<PipelineStatus> kStatuses{{
    {"ID", [](const PipelineStatus& s) { return s.pipelineId; }},
    {"PIPELINE", [](const PipelineStatus& s) { return s.pipelineName; }},
    {"PROJECT", [](const PipelineStatus& s) { return s.projectName; }},
    {"LAST STATUS", [](const PipelineStatus& s) { return orDash(s.lastExecutionStatus); }},
    {"LAST RUN", [](const PipelineStatus& s) { return orDash(s.lastExecutionTime); }},
    {"RUN ID", [](const PipelineStatus& s) { return orDash(s.lastExecutionId); }},
}};

}  // namespace

void renderDashboardStats(const OutputWriter& writer, const DashboardStats& stats,
                          std::string_view json) {
    if (writer.isQuiet() && !writer.isJson()) {
        return;
    }
    renderDetail(writer, stats, json, kStats);
}

StreamedListPrinter<RecentActivity> recentActivityPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<RecentActivity>(writer, kActivity);
}

StreamedListPrinter<PipelineStatus> pipelineStatusesPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<PipelineStatus>(writer, kStatuses);
}

}  // namespace velmora::velm::output
