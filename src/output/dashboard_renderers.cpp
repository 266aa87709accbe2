#include "output/dashboard_renderers.hpp"

#include <string>
#include "output/table_cells.hpp"

#include "output/run_renderers.hpp"

namespace velmora::velm::output {
namespace {

using records::DashboardStats;
using records::PipelineStatus;
using records::RecentActivity;

}  // namespace

void renderDashboardStats(const OutputWriter& writer, const DashboardStats& stats,
                          std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (!writer.isQuiet()) {
        // The service sends the rate as a percentage already; it is printed as received.
        writer.printTable(
            {"PIPELINES", "EXECUTIONS TODAY", "SUCCESS RATE", "AVERAGE DURATION"},
            {{std::to_string(stats.totalPipelines), std::to_string(stats.executionsToday),
              formatFixedSix(stats.successRate) + "%", orDash(stats.avgDuration)}});
    }
}

void renderRecentActivity(const OutputWriter& writer, const std::vector<RecentActivity>& activity,
                          std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        for (const RecentActivity& item : activity) {
            writer.writeJson(item.executionId + '\n');
        }
    } else {
        std::vector<TableRow> rows;
        rows.reserve(activity.size());
        for (const RecentActivity& item : activity) {
            rows.push_back({item.executionId, item.pipelineName, item.projectName, item.status,
                            item.timeAgo, item.message});
        }
        writer.printTable({"RUN", "PIPELINE", "PROJECT", "STATUS", "WHEN", "MESSAGE"}, rows);
    }
}

void renderPipelineStatuses(const OutputWriter& writer, const std::vector<PipelineStatus>& statuses,
                            std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        for (const PipelineStatus& status : statuses) {
            writer.writeJson(status.pipelineId + '\n');
        }
    } else {
        std::vector<TableRow> rows;
        rows.reserve(statuses.size());
        for (const PipelineStatus& status : statuses) {
            rows.push_back({status.pipelineId, status.pipelineName, status.projectName,
                            orDash(status.lastExecutionStatus), orDash(status.lastExecutionTime),
                            orDash(status.lastExecutionId)});
        }
        writer.printTable({"ID", "PIPELINE", "PROJECT", "LAST STATUS", "LAST RUN", "RUN ID"}, rows);
    }
}

}  // namespace velmora::velm::output
