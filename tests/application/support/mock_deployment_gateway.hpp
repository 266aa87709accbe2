/*
 * Replaces deployment agents and targets with scripted replies. MockGateways recognises the class
 * by its DeploymentGateway base and wraps it in StrictMock, so a call without an expectation fails
 * the test.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/deployment_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockDeploymentGateway : public DeploymentGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockDeploymentGateway();
    ~MockDeploymentGateway() override;

    MOCK_METHOD(ApiResult<std::vector<DeploymentAgent>>, listDeploymentAgents, (), (override));
    // The optional lets an expectation tell an absent value (std::nullopt) from an explicit zero.
    MOCK_METHOD(ApiResult<EnrollmentToken>, createEnrollmentToken,
                (const std::string&, std::optional<std::uint64_t>), (override));
    MOCK_METHOD(void, deleteDeploymentAgent, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<DeploymentTarget>>, listDeploymentTargets, (), (override));
    MOCK_METHOD(ApiResult<DeploymentTarget>, getDeploymentTarget, (const std::string&), (override));
    MOCK_METHOD(ApiResult<DeploymentTarget>, createDeploymentTarget, (const DeploymentTargetDraft&),
                (override));
    // The integer sits between the id string and the draft, unlike in createDeploymentTarget, so
    // an expectation must match all three positions.
    MOCK_METHOD(ApiResult<DeploymentTarget>, updateDeploymentTarget,
                (const std::string&, std::int32_t, const DeploymentTargetDraft&), (override));
    MOCK_METHOD(void, deleteDeploymentTarget, (const std::string&), (override));
    MOCK_METHOD(ApiResult<DeploymentTarget>, enableDeploymentTarget, (const std::string&),
                (override));
};

}  // namespace velmora::velm::application::testing
