/*
 * Defines the workspace mock's constructor and destructor, linked by the team tests.
 */
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application::testing {

MockWorkspaceGateway::MockWorkspaceGateway() = default;
MockWorkspaceGateway::~MockWorkspaceGateway() = default;

}  // namespace velmora::velm::application::testing
