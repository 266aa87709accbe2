#include "infrastructure/http/deployment_json.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

std::string targetPath(const std::string& targetId) {
    return "/api/deployment-targets/" + encodePathSegment(targetId);
}

}  // namespace

ApiResult<std::vector<records::DeploymentAgent>> HttpVelmoraGateway::listDeploymentAgents() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/deployment-agents", ""),
                      decodeDeploymentAgent);
}

ApiResult<records::EnrollmentToken> HttpVelmoraGateway::createEnrollmentToken(
    const std::string& agentName, std::optional<std::uint64_t> expiresInSeconds) {
    const std::string body = serializeBody(
        json{{"agentName", agentName},
             {"expiresInSeconds", expiresInSeconds ? json(*expiresInSeconds) : json(nullptr)}});
    return decodeRecord(
        executeRequest(HttpMethod::POST, "/api/deployment-agents/enrollment-tokens", body),
        decodeEnrollmentToken);
}

void HttpVelmoraGateway::deleteDeploymentAgent(const std::string& agentId) {
    requireIdentifiers({agentId});
    executeRequest(HttpMethod::DELETE, "/api/deployment-agents/" + encodePathSegment(agentId), "");
}

ApiResult<std::vector<records::DeploymentTarget>> HttpVelmoraGateway::listDeploymentTargets() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/deployment-targets", ""),
                      decodeDeploymentTarget);
}

ApiResult<records::DeploymentTarget> HttpVelmoraGateway::getDeploymentTarget(
    const std::string& targetId) {
    requireIdentifiers({targetId});
    return decodeRecord(executeRequest(HttpMethod::GET, targetPath(targetId), ""),
                        decodeDeploymentTarget);
}

ApiResult<records::DeploymentTarget> HttpVelmoraGateway::createDeploymentTarget(
    const records::DeploymentTargetDraft& draft) {
    const std::string body = serializeBody(encodeDeploymentTargetDraft(draft));
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/deployment-targets", body),
                        decodeDeploymentTarget);
}

ApiResult<records::DeploymentTarget> HttpVelmoraGateway::updateDeploymentTarget(
    const std::string& targetId, std::int32_t revision,
    const records::DeploymentTargetDraft& draft) {
    json draftBody = encodeDeploymentTargetDraft(draft);
    draftBody["revision"] = revision;
    const std::string body = serializeBody(draftBody);
    requireIdentifiers({targetId});
    return decodeRecord(executeRequest(HttpMethod::PUT, targetPath(targetId), body),
                        decodeDeploymentTarget);
}

void HttpVelmoraGateway::deleteDeploymentTarget(const std::string& targetId) {
    requireIdentifiers({targetId});
    executeRequest(HttpMethod::DELETE, targetPath(targetId), "");
}

ApiResult<records::DeploymentTarget> HttpVelmoraGateway::enableDeploymentTarget(
    const std::string& targetId) {
    requireIdentifiers({targetId});
    return decodeRecord(executeRequest(HttpMethod::POST, targetPath(targetId) + "/enable", ""),
                        decodeDeploymentTarget);
}

}  // namespace velmora::velm::infrastructure::http
