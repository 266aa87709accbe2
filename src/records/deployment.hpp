#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::velm::records {

struct DeploymentAgent {
    std::string id;
    std::string name;
    std::string status;
    std::string lastSeenAt;
    std::string certificateExpiresAt;
    std::string agentVersion;

    bool operator==(const DeploymentAgent&) const = default;
};

struct EnrollmentToken {
    std::string token;
    std::string expiresAt;

    bool operator==(const EnrollmentToken&) const = default;
};

struct DeploymentTarget {
    std::string id;
    std::optional<std::string> agentId;
    std::string agentName;
    std::string name;
    std::string referenceName;
    std::string targetKind;
    std::string updateStrategy;
    /// Compact JSON text; "{}" when the service sent none.
    std::string configuration = "{}";
    std::int32_t revision = 0;
    bool enabled = false;
    std::string created;
    std::string updated;

    bool operator==(const DeploymentTarget&) const = default;
};

struct DeploymentTargetDraft {
    std::optional<std::string> agentId;
    std::string name;
    std::string referenceName;
    std::string targetKind;
    std::string updateStrategy;
    /// JSON text that must hold an object.
    std::string configuration = "{}";

    bool operator==(const DeploymentTargetDraft&) const = default;
};

}  // namespace velmora::velm::records
