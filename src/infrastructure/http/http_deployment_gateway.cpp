#include "infrastructure/http/deployment_json.hpp"
#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

class HttpDeploymentGateway final : public port::DeploymentGateway {
  public:
    explicit HttpDeploymentGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<std::vector<records::DeploymentAgent>> listDeploymentAgents() override {
        return wholeList<records::DeploymentAgent>(
            [&](auto& sink) { return listDeploymentAgents(sink); });
    }

    std::string listDeploymentAgents(port::ListSink<records::DeploymentAgent>& sink) override {
        return decodeList(calls_.send({GET, "/api/deployment-agents"}), decodeDeploymentAgent,
                          sink);
    }

    ApiResult<records::EnrollmentToken> createEnrollmentToken(
        const std::string& agentName, std::optional<std::uint64_t> expiresInSeconds) override {
        const std::string body = serializeBody(
            json{{"agentName", agentName},
                 {"expiresInSeconds", expiresInSeconds ? json(*expiresInSeconds) : json(nullptr)}});
        return decodeRecord(
            calls_.send({POST, "/api/deployment-agents/enrollment-tokens"}, {}, body),
            decodeEnrollmentToken);
    }

    void deleteDeploymentAgent(const std::string& agentId) override {
        calls_.send({DELETE, "/api/deployment-agents/{}"}, {agentId});
    }

    ApiResult<std::vector<records::DeploymentTarget>> listDeploymentTargets() override {
        return wholeList<records::DeploymentTarget>(
            [&](auto& sink) { return listDeploymentTargets(sink); });
    }

    std::string listDeploymentTargets(port::ListSink<records::DeploymentTarget>& sink) override {
        return decodeList(calls_.send({GET, "/api/deployment-targets"}), decodeDeploymentTarget,
                          sink);
    }

    ApiResult<records::DeploymentTarget> getDeploymentTarget(const std::string& targetId) override {
        return decodeRecord(calls_.send({GET, "/api/deployment-targets/{}"}, {targetId}),
                            decodeDeploymentTarget);
    }

    ApiResult<records::DeploymentTarget> createDeploymentTarget(
        const records::DeploymentTargetDraft& draft) override {
        return decodeRecord(calls_.send({POST, "/api/deployment-targets"}, {},
                                        serializeBody(encodeDeploymentTargetDraft(draft))),
                            decodeDeploymentTarget);
    }

    ApiResult<records::DeploymentTarget> updateDeploymentTarget(
        const std::string& targetId, std::int32_t revision,
        const records::DeploymentTargetDraft& draft) override {
        json body = encodeDeploymentTargetDraft(draft);
        body["revision"] = revision;
        return decodeRecord(
            calls_.send({PUT, "/api/deployment-targets/{}"}, {targetId}, serializeBody(body)),
            decodeDeploymentTarget);
    }

    void deleteDeploymentTarget(const std::string& targetId) override {
        calls_.send({DELETE, "/api/deployment-targets/{}"}, {targetId});
    }

    ApiResult<records::DeploymentTarget> enableDeploymentTarget(
        const std::string& targetId) override {
        return decodeRecord(calls_.send({POST, "/api/deployment-targets/{}/enable"}, {targetId}),
                            decodeDeploymentTarget);
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::DeploymentGateway> makeHttpDeploymentGateway(ServiceCalls& calls) {
    return std::make_unique<HttpDeploymentGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
