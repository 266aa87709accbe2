#include "infrastructure/http/run_json.hpp"

#include <limits>

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

namespace {

// The run number is informative only: anything but an integer that fits leaves it absent.
std::optional<std::int32_t> readExecutionNumber(const json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto member = value.find("executionNumber");
    if (member == value.end() || !member->is_number_integer()) {
        return std::nullopt;
    }
    if (member->is_number_unsigned()) {
        const auto number = member->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(number);
    }
    const auto number = member->get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace

Execution decodeExecution(const json& value) {
    return Execution{
        .id = readText(value, "id"),
        .pipelineId = readText(value, "pipelineId"),
        .pipelineName = readText(value, "pipelineName"),
        .executionNumber = readExecutionNumber(value),
        .status = readText(value, "status"),
        .startedAt = readText(value, "startedAt"),
        .completedAt = readText(value, "completedAt"),
        .errorMessage = readText(value, "errorMessage"),
    };
}

template <typename Value>
ExecutionLogEntry DecodeExecutionLogEntry::operator()(const Value& value) const {
    return ExecutionLogEntry{
        .actionName = readText(value, "actionName"),
        .actionType = readText(value, "actionType"),
        .message = readText(value, "message"),
        .timestamp = readText(value, "timestamp"),
    };
}
template ExecutionLogEntry DecodeExecutionLogEntry::operator()(const json&) const;
template ExecutionLogEntry DecodeExecutionLogEntry::operator()(const ListElement&) const;

template <typename Value>
TestReport DecodeTestReport::operator()(const Value& value) const {
    return TestReport{
        .id = readText(value, "id"),
        .executionId = readText(value, "executionId"),
        .actionId = readText(value, "actionId"),
        .actionName = readText(value, "actionName"),
        .format = readText(value, "format"),
        .reportPattern = readText(value, "reportPattern"),
        .files = readNumber<std::int32_t>(value, "files"),
        .tests = readNumber<std::int32_t>(value, "tests"),
        .failures = readNumber<std::int32_t>(value, "failures"),
        .errors = readNumber<std::int32_t>(value, "errors"),
        .skipped = readNumber<std::int32_t>(value, "skipped"),
        .durationSeconds = readNumber<double>(value, "durationSeconds"),
        .created = readText(value, "created"),
    };
}
template TestReport DecodeTestReport::operator()(const json&) const;
template TestReport DecodeTestReport::operator()(const ListElement&) const;

DashboardStats decodeDashboardStats(const json& value) {
    return DashboardStats{
        .totalPipelines = readNumber<std::uint64_t>(value, "totalPipelines"),
        .executionsToday = readNumber<std::uint64_t>(value, "executionsToday"),
        .successRate = readNumber<double>(value, "successRate"),
        .avgDuration = readText(value, "avgDuration"),
    };
}

template <typename Value>
RecentActivity DecodeRecentActivity::operator()(const Value& value) const {
    return RecentActivity{
        .executionId = readText(value, "executionId"),
        .pipelineName = readText(value, "pipelineName"),
        .projectName = readText(value, "projectName"),
        .status = readText(value, "status"),
        .timeAgo = readText(value, "timeAgo"),
        .message = readText(value, "message"),
    };
}
template RecentActivity DecodeRecentActivity::operator()(const json&) const;
template RecentActivity DecodeRecentActivity::operator()(const ListElement&) const;

template <typename Value>
PipelineStatus DecodePipelineStatus::operator()(const Value& value) const {
    return PipelineStatus{
        .pipelineId = readText(value, "pipelineId"),
        .pipelineName = readText(value, "pipelineName"),
        .projectName = readText(value, "projectName"),
        .lastExecutionStatus = readText(value, "lastExecutionStatus"),
        .lastExecutionTime = readText(value, "lastExecutionTime"),
        .lastExecutionId = readText(value, "lastExecutionId"),
    };
}
template PipelineStatus DecodePipelineStatus::operator()(const json&) const;
template PipelineStatus DecodePipelineStatus::operator()(const ListElement&) const;

}  // namespace velmora::velm::infrastructure::http
