#pragma once

#include <string_view>
#include <vector>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/dashboard.hpp"

namespace velmora::velm::output {

/// The workspace's figures. Quiet mode prints nothing: there is no identifier to print.
void renderDashboardStats(const OutputWriter& writer, const records::DashboardStats& stats,
                          std::string_view json);

/// Recent runs across the workspace. Quiet: one run identifier per line.
void renderRecentActivity(const OutputWriter& writer,
                          const std::vector<records::RecentActivity>& activity,
                          std::string_view json);

/// As renderRecentActivity, for a list printed as its records are decoded.
ListPrinter<records::RecentActivity> recentActivityPrinter(const OutputWriter& writer);

/// The last state of every pipeline. Quiet: one pipeline identifier per line.
void renderPipelineStatuses(const OutputWriter& writer,
                            const std::vector<records::PipelineStatus>& statuses,
                            std::string_view json);

/// As renderPipelineStatuses, for a list printed as its records are decoded.
ListPrinter<records::PipelineStatus> pipelineStatusesPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
