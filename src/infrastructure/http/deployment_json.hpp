#pragma once

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"
#include "records/deployment.hpp"

namespace velmora::velm::infrastructure::http {

// A decoder that is an object reads a reply value, or a list reply's element as read (see
// decodeElement).
struct DecodeDeploymentAgent {
    template <typename Value>
    records::DeploymentAgent operator()(const Value& value) const;
};
inline constexpr DecodeDeploymentAgent decodeDeploymentAgent;

records::EnrollmentToken decodeEnrollmentToken(const nlohmann::json& value);
struct DecodeDeploymentTarget {
    template <typename Value>
    records::DeploymentTarget operator()(const Value& value) const;
};
inline constexpr DecodeDeploymentTarget decodeDeploymentTarget;

/// Raises "deployment target configuration must be a JSON object" (invalid argument) unless the
/// draft's configuration text parses to an object.
nlohmann::json encodeDeploymentTargetDraft(const records::DeploymentTargetDraft& draft);

}  // namespace velmora::velm::infrastructure::http
