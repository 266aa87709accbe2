#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/deployment.hpp"

namespace velmora::velm::output {

/// Deployment agents, one row each; `json` is printed unchanged in JSON mode.
StreamedListPrinter<records::DeploymentAgent> deploymentAgentsPrinter(const OutputWriter& writer);

/// A freshly issued enrollment token; quiet mode prints only the token so scripts can capture it.
void renderEnrollmentToken(const OutputWriter& writer, const records::EnrollmentToken& token,
                           std::string_view json);

/// One target, followed by its configuration document.
void renderDeploymentTarget(const OutputWriter& writer, const records::DeploymentTarget& target,
                            std::string_view json);

StreamedListPrinter<records::DeploymentTarget> deploymentTargetsPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
