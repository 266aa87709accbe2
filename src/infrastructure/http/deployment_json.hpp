#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/deployment.hpp"

namespace velmora::velm::infrastructure::http {

application::port::DeploymentAgent decodeDeploymentAgent(const nlohmann::json& value);
application::port::EnrollmentToken decodeEnrollmentToken(const nlohmann::json& value);
application::port::DeploymentTarget decodeDeploymentTarget(const nlohmann::json& value);

/// Raises "deployment target configuration must be a JSON object" (invalid argument) unless the
/// draft's configuration text parses to an object.
nlohmann::json encodeDeploymentTargetDraft(const application::port::DeploymentTargetDraft& draft);

}  // namespace velmora::velm::infrastructure::http
