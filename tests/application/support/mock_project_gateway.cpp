/*
 * Defines the project mock's constructor and destructor once for the tests that link it.
 */
#include "application/support/mock_project_gateway.hpp"

namespace velmora::velm::application::testing {

MockProjectGateway::MockProjectGateway() = default;
MockProjectGateway::~MockProjectGateway() = default;

}  // namespace velmora::velm::application::testing
