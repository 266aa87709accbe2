#pragma once

#include <cstdint>
#include <string>

namespace velmora::velm::records {

struct DashboardStats {
    std::uint64_t totalPipelines = 0;
    std::uint64_t executionsToday = 0;
    double successRate = 0.0;
    std::string avgDuration;

    bool operator==(const DashboardStats&) const = default;
};

struct RecentActivity {
    std::string executionId;
    std::string pipelineName;
    std::string projectName;
    std::string status;
    std::string timeAgo;
    std::string message;

    bool operator==(const RecentActivity&) const = default;
};

struct PipelineStatus {
    std::string pipelineId;
    std::string pipelineName;
    std::string projectName;
    std::string lastExecutionStatus;
    std::string lastExecutionTime;
    std::string lastExecutionId;

    bool operator==(const PipelineStatus&) const = default;
};

}  // namespace velmora::velm::records
