#pragma once

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"
#include "records/dashboard.hpp"
#include "records/run.hpp"

namespace velmora::velm::infrastructure::http {

records::Execution decodeExecution(const nlohmann::json& value);
// A decoder that is an object reads a reply value, or a list reply's element as read (see
// decodeElement).
struct DecodeExecutionLogEntry {
    template <typename Value>
    records::ExecutionLogEntry operator()(const Value& value) const;
};
inline constexpr DecodeExecutionLogEntry decodeExecutionLogEntry;

struct DecodeTestReport {
    template <typename Value>
    records::TestReport operator()(const Value& value) const;
};
inline constexpr DecodeTestReport decodeTestReport;

records::DashboardStats decodeDashboardStats(const nlohmann::json& value);
struct DecodeRecentActivity {
    template <typename Value>
    records::RecentActivity operator()(const Value& value) const;
};
inline constexpr DecodeRecentActivity decodeRecentActivity;

struct DecodePipelineStatus {
    template <typename Value>
    records::PipelineStatus operator()(const Value& value) const;
};
inline constexpr DecodePipelineStatus decodePipelineStatus;

}  // namespace velmora::velm::infrastructure::http
