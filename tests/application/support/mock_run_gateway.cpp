/*
 * Defines the run mock's constructor and destructor for linking.
 */
#include "application/support/mock_run_gateway.hpp"

namespace velmora::velm::application::testing {

MockRunGateway::MockRunGateway() = default;
MockRunGateway::~MockRunGateway() = default;

}  // namespace velmora::velm::application::testing
