/*
 * Defines the group mock's constructor and destructor for tests to link.
 */
#include "application/support/mock_group_gateway.hpp"

namespace velmora::velm::application::testing {

MockGroupGateway::MockGroupGateway() = default;
MockGroupGateway::~MockGroupGateway() = default;

}  // namespace velmora::velm::application::testing
