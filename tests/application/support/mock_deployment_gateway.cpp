/*
 * Holds the deployment mock's constructor and destructor, which tests using the mock must link.
 */
#include "application/support/mock_deployment_gateway.hpp"

namespace velmora::velm::application::testing {

MockDeploymentGateway::MockDeploymentGateway() = default;
MockDeploymentGateway::~MockDeploymentGateway() = default;

}  // namespace velmora::velm::application::testing
