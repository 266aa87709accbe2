/*
 * Defines the registry mock's constructor and destructor, needed at link time.
 */
#include "application/support/mock_registry_gateway.hpp"

namespace velmora::velm::application::testing {

MockRegistryGateway::MockRegistryGateway() = default;
MockRegistryGateway::~MockRegistryGateway() = default;

}  // namespace velmora::velm::application::testing
