#pragma once

#include <nlohmann/json.hpp>

#include "records/deployment.hpp"

namespace velmora::velm::infrastructure::http {

records::DeploymentAgent decodeDeploymentAgent(const nlohmann::json& value);
records::EnrollmentToken decodeEnrollmentToken(const nlohmann::json& value);
records::DeploymentTarget decodeDeploymentTarget(const nlohmann::json& value);

/// Raises "deployment target configuration must be a JSON object" (invalid argument) unless the
/// draft's configuration text parses to an object.
nlohmann::json encodeDeploymentTargetDraft(const records::DeploymentTargetDraft& draft);

}  // namespace velmora::velm::infrastructure::http
