/*
 * Keeps the pipeline mock's constructor and destructor in one linked translation unit.
 */
#include "application/support/mock_pipeline_gateway.hpp"

namespace velmora::velm::application::testing {

MockPipelineGateway::MockPipelineGateway() = default;
MockPipelineGateway::~MockPipelineGateway() = default;

}  // namespace velmora::velm::application::testing
