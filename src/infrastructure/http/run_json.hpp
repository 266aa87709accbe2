#pragma once

#include <nlohmann/json.hpp>

#include "records/dashboard.hpp"
#include "records/run.hpp"

namespace velmora::velm::infrastructure::http {

records::Execution decodeExecution(const nlohmann::json& value);
records::ExecutionLogEntry decodeExecutionLogEntry(const nlohmann::json& value);
records::TestReport decodeTestReport(const nlohmann::json& value);
records::DashboardStats decodeDashboardStats(const nlohmann::json& value);
records::RecentActivity decodeRecentActivity(const nlohmann::json& value);
records::PipelineStatus decodePipelineStatus(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
