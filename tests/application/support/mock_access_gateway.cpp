#include "application/support/mock_access_gateway.hpp"

namespace velmora::velm::application::testing {

MockAccessGateway::MockAccessGateway() = default;
MockAccessGateway::~MockAccessGateway() = default;

}  // namespace velmora::velm::application::testing
