#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/deployment.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

/// Deployment agents, one row each; `json` is printed unchanged in JSON mode.
void renderDeploymentAgents(const OutputWriter& writer,
                            const std::vector<application::port::DeploymentAgent>& agents,
                            std::string_view json);

/// A freshly issued enrollment token; quiet mode prints only the token so scripts can capture it.
void renderEnrollmentToken(const OutputWriter& writer,
                           const application::port::EnrollmentToken& token, std::string_view json);

/// One target, followed by its configuration document.
void renderDeploymentTarget(const OutputWriter& writer,
                            const application::port::DeploymentTarget& target,
                            std::string_view json);

void renderDeploymentTargets(const OutputWriter& writer,
                             const std::vector<application::port::DeploymentTarget>& targets,
                             std::string_view json);

}  // namespace velmora::velm::output
