#include <stdexcept>

#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/registry_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

std::string registryPath(const std::string& projectId) {
    return "/api/v1/projects/" + encodePathSegment(projectId) + "/registry";
}

}  // namespace

ApiResult<records::Registry> HttpVelmoraGateway::getRegistry(const std::string& projectId) {
    requireIdentifiers({projectId});
    return decodeRecord(executeRequest(HttpMethod::GET, registryPath(projectId), ""),
                        decodeRegistry);
}

ApiResult<records::Registry> HttpVelmoraGateway::enableRegistry(const std::string& projectId) {
    requireIdentifiers({projectId});
    return decodeRecord(executeRequest(HttpMethod::POST, registryPath(projectId), "{}"),
                        decodeRegistry);
}

ApiResult<records::Registry> HttpVelmoraGateway::updateRegistry(
    const std::string& projectId, const records::RegistryUpdate& update) {
    if (!update.visibility && !update.quotaExceededPolicy && !update.quotaBytes) {
        throw std::invalid_argument("A Registry update must change at least one setting");
    }
    const std::string body = serializeBody(encodeRegistryUpdate(update));
    requireIdentifiers({projectId});
    return decodeRecord(executeRequest(HttpMethod::PATCH, registryPath(projectId), body),
                        decodeRegistry);
}

ApiResult<records::RegistryCleanupResult> HttpVelmoraGateway::cleanupRegistry(
    const std::string& projectId, std::int32_t keep, bool apply) {
    if (keep <= 0) {
        throw std::invalid_argument("A Registry cleanup must keep at least one image");
    }
    const std::string body = serializeBody(json{{"dryRun", !apply}, {"keep", keep}});
    requireIdentifiers({projectId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, registryPath(projectId) + "/cleanup", body),
        decodeRegistryCleanupResult);
}

ApiResult<std::vector<records::RegistryRepository>> HttpVelmoraGateway::listRegistryRepositories(
    const std::string& projectId) {
    requireIdentifiers({projectId});
    return decodeList(
        executeRequest(HttpMethod::GET, registryPath(projectId) + "/repositories", ""),
        decodeRegistryRepository);
}

ApiResult<std::vector<records::RegistryToken>> HttpVelmoraGateway::listRegistryTokens(
    const std::string& projectId) {
    requireIdentifiers({projectId});
    return decodeList(executeRequest(HttpMethod::GET, registryPath(projectId) + "/tokens", ""),
                      decodeRegistryToken);
}

ApiResult<records::RegistryToken> HttpVelmoraGateway::createRegistryToken(
    const std::string& projectId, const records::RegistryTokenDraft& draft) {
    const std::string body = serializeBody(encodeRegistryTokenDraft(draft));
    requireIdentifiers({projectId});
    return decodeRecord(executeRequest(HttpMethod::POST, registryPath(projectId) + "/tokens", body),
                        decodeRegistryToken);
}

void HttpVelmoraGateway::revokeRegistryToken(const std::string& projectId,
                                             const std::string& tokenId) {
    requireIdentifiers({projectId, tokenId});
    executeRequest(HttpMethod::DELETE,
                   registryPath(projectId) + "/tokens/" + encodePathSegment(tokenId), "");
}

void HttpVelmoraGateway::disableRegistry(const std::string& projectId) {
    requireIdentifiers({projectId});
    executeRequest(HttpMethod::DELETE, registryPath(projectId), "");
}

}  // namespace velmora::velm::infrastructure::http
