#pragma once

#include <string_view>
#include <vector>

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

/// The last state of every pipeline. Quiet: one pipeline identifier per line.
void renderPipelineStatuses(const OutputWriter& writer,
                            const std::vector<records::PipelineStatus>& statuses,
                            std::string_view json);

}  // namespace velmora::velm::output
