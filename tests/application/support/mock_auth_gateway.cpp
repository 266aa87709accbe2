/*
 * Holds the single definitions behind the auth mock's declared constructor and destructor.
 */
#include "application/support/mock_auth_gateway.hpp"

namespace velmora::velm::application::testing {

MockAuthGateway::MockAuthGateway() = default;
MockAuthGateway::~MockAuthGateway() = default;

}  // namespace velmora::velm::application::testing
