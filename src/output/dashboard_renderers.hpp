#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/dashboard.hpp"

namespace velmora::velm::output {

/// The workspace's figures. Quiet mode prints nothing: there is no identifier to print.
void renderDashboardStats(const OutputWriter& writer, const records::DashboardStats& stats,
                          std::string_view json);

/// Recent runs across the workspace. Quiet: one run identifier per line.
StreamedListPrinter<records::RecentActivity> recentActivityPrinter(const OutputWriter& writer);

/// The last state of every pipeline. Quiet: one pipeline identifier per line.
StreamedListPrinter<records::PipelineStatus> pipelineStatusesPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
