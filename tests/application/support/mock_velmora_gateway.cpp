/*
 * Holds the combined mock's constructor and destructor, which its users must link.
 */
#include "application/support/mock_velmora_gateway.hpp"

namespace velmora::velm::application::testing {

MockVelmoraGateway::MockVelmoraGateway() = default;
MockVelmoraGateway::~MockVelmoraGateway() = default;

}  // namespace velmora::velm::application::testing
