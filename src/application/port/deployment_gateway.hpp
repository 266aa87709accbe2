#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
#include "records/api_result.hpp"
#include "records/deployment.hpp"

namespace velmora::velm::application::port {

/// Deployment agents and targets.
class DeploymentGateway {
  public:
    virtual ~DeploymentGateway() = default;

    virtual records::ApiResult<std::vector<records::DeploymentAgent>> listDeploymentAgents() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listDeploymentAgents(ListSink<records::DeploymentAgent>& sink) {
        return putInto(sink, listDeploymentAgents());
    }
    virtual records::ApiResult<records::EnrollmentToken> createEnrollmentToken(
        const std::string& agentName, std::optional<std::uint64_t> expiresInSeconds) = 0;
    virtual void deleteDeploymentAgent(const std::string& agentId) = 0;
    virtual records::ApiResult<std::vector<records::DeploymentTarget>> listDeploymentTargets() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listDeploymentTargets(ListSink<records::DeploymentTarget>& sink) {
        return putInto(sink, listDeploymentTargets());
    }
    virtual records::ApiResult<records::DeploymentTarget> getDeploymentTarget(
        const std::string& targetId) = 0;
    virtual records::ApiResult<records::DeploymentTarget> createDeploymentTarget(
        const records::DeploymentTargetDraft& draft) = 0;
    virtual records::ApiResult<records::DeploymentTarget> updateDeploymentTarget(
        const std::string& targetId, std::int32_t revision,
        const records::DeploymentTargetDraft& draft) = 0;
    virtual void deleteDeploymentTarget(const std::string& targetId) = 0;
    virtual records::ApiResult<records::DeploymentTarget> enableDeploymentTarget(
        const std::string& targetId) = 0;
};

}  // namespace velmora::velm::application::port
