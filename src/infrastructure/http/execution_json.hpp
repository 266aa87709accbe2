#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/dashboard.hpp"
#include "application/port/records/execution.hpp"

namespace velmora::velm::infrastructure::http {

application::port::Execution decodeExecution(const nlohmann::json& value);
application::port::ExecutionLogEntry decodeExecutionLogEntry(const nlohmann::json& value);
application::port::TestReport decodeTestReport(const nlohmann::json& value);
application::port::DashboardStats decodeDashboardStats(const nlohmann::json& value);
application::port::RecentActivity decodeRecentActivity(const nlohmann::json& value);
application::port::PipelineStatus decodePipelineStatus(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
