/*
 * Value types for an execution, its log entries and its test reports. A report points to its
 * execution by a text id and not by ownership, so either can be held without the other. Counters
 * start at zero and times are kept as unparsed text.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::velm::records {

struct Execution {
    std::string id;
    std::string pipelineId;
    std::string pipelineName;
    /// Absent unless the service sent an integer.
    std::optional<std::int32_t> executionNumber;
    std::string status;
    std::string startedAt;
    std::string completedAt;
    std::string errorMessage;

    bool operator==(const Execution&) const = default;
};

struct ExecutionLogEntry {
    std::string actionName;
    std::string actionType;
    std::string message;
    std::string timestamp;

    bool operator==(const ExecutionLogEntry&) const = default;
};

struct TestReport {
    std::string id;
    std::string executionId;
    std::string actionId;
    std::string actionName;
    std::string format;
    std::string reportPattern;
    std::int32_t files = 0;
    std::int32_t tests = 0;
    std::int32_t failures = 0;
    std::int32_t errors = 0;
    std::int32_t skipped = 0;
    // Equality compares this exactly, without tolerance, and a NaN would make a report unequal
    // even to itself.
    double durationSeconds = 0.0;
    std::string created;

    bool operator==(const TestReport&) const = default;
};

}  // namespace velmora::velm::records
