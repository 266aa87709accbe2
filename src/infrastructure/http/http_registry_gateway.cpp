#include <stdexcept>

#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/registry_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

class HttpRegistryGateway final : public port::RegistryGateway {
  public:
    explicit HttpRegistryGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<records::Registry> getRegistry(const std::string& projectId) override {
        return decodeRecord(calls_.send({GET, "/api/v1/projects/{}/registry"}, {projectId}),
                            decodeRegistry);
    }

    ApiResult<records::Registry> enableRegistry(const std::string& projectId) override {
        return decodeRecord(calls_.send({POST, "/api/v1/projects/{}/registry"}, {projectId}, "{}"),
                            decodeRegistry);
    }

    ApiResult<records::Registry> updateRegistry(const std::string& projectId,
                                                const records::RegistryUpdate& update) override {
        if (!update.visibility && !update.quotaExceededPolicy && !update.quotaBytes) {
            throw std::invalid_argument("A Registry update must change at least one setting");
        }
        return decodeRecord(calls_.send({PATCH, "/api/v1/projects/{}/registry"}, {projectId},
                                        serializeBody(encodeRegistryUpdate(update))),
                            decodeRegistry);
    }

    ApiResult<records::RegistryCleanupResult> cleanupRegistry(const std::string& projectId,
                                                              std::int32_t keep,
                                                              bool apply) override {
        if (keep <= 0) {
            throw std::invalid_argument("A Registry cleanup must keep at least one image");
        }
        const std::string body = serializeBody(json{{"dryRun", !apply}, {"keep", keep}});
        return decodeRecord(
            calls_.send({POST, "/api/v1/projects/{}/registry/cleanup"}, {projectId}, body),
            decodeRegistryCleanupResult);
    }

    ApiResult<std::vector<records::RegistryRepository>> listRegistryRepositories(
        const std::string& projectId) override {
        return wholeList<records::RegistryRepository>(
            [&](auto& sink) { return listRegistryRepositories(projectId, sink); });
    }

    std::string listRegistryRepositories(
        const std::string& projectId, port::ListSink<records::RegistryRepository>& sink) override {
        return decodeList(
            calls_.send({GET, "/api/v1/projects/{}/registry/repositories"}, {projectId}),
            decodeRegistryRepository, sink);
    }

    ApiResult<std::vector<records::RegistryToken>> listRegistryTokens(
        const std::string& projectId) override {
        return wholeList<records::RegistryToken>(
            [&](auto& sink) { return listRegistryTokens(projectId, sink); });
    }

    std::string listRegistryTokens(const std::string& projectId,
                                   port::ListSink<records::RegistryToken>& sink) override {
        return decodeList(calls_.send({GET, "/api/v1/projects/{}/registry/tokens"}, {projectId}),
                          decodeRegistryToken, sink);
    }

    ApiResult<records::RegistryToken> createRegistryToken(
        const std::string& projectId, const records::RegistryTokenDraft& draft) override {
        return decodeRecord(calls_.send({POST, "/api/v1/projects/{}/registry/tokens"}, {projectId},
                                        serializeBody(encodeRegistryTokenDraft(draft))),
                            decodeRegistryToken);
    }

    void revokeRegistryToken(const std::string& projectId, const std::string& tokenId) override {
        calls_.send({DELETE, "/api/v1/projects/{}/registry/tokens/{}"}, {projectId, tokenId});
    }

    void disableRegistry(const std::string& projectId) override {
        calls_.send({DELETE, "/api/v1/projects/{}/registry"}, {projectId});
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::RegistryGateway> makeHttpRegistryGateway(ServiceCalls& calls) {
    return std::make_unique<HttpRegistryGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
