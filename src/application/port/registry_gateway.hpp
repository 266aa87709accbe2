#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
#include "records/api_result.hpp"
#include "records/registry.hpp"

namespace velmora::velm::application::port {

/// A project's container registry and its access tokens.
class RegistryGateway {
  public:
    virtual ~RegistryGateway() = default;

    virtual records::ApiResult<records::Registry> getRegistry(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Registry> enableRegistry(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Registry> updateRegistry(
        const std::string& projectId, const records::RegistryUpdate& update) = 0;
    virtual records::ApiResult<records::RegistryCleanupResult> cleanupRegistry(
        const std::string& projectId, std::int32_t keep, bool apply) = 0;
    virtual records::ApiResult<std::vector<records::RegistryRepository>> listRegistryRepositories(
        const std::string& projectId) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listRegistryRepositories(const std::string& projectId,
                                                 ListSink<records::RegistryRepository>& sink) {
        return putInto(sink, listRegistryRepositories(projectId));
    }
    virtual records::ApiResult<std::vector<records::RegistryToken>> listRegistryTokens(
        const std::string& projectId) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listRegistryTokens(const std::string& projectId,
                                           ListSink<records::RegistryToken>& sink) {
        return putInto(sink, listRegistryTokens(projectId));
    }
    virtual records::ApiResult<records::RegistryToken> createRegistryToken(
        const std::string& projectId, const records::RegistryTokenDraft& draft) = 0;
    virtual void revokeRegistryToken(const std::string& projectId, const std::string& tokenId) = 0;
    virtual void disableRegistry(const std::string& projectId) = 0;
};

}  // namespace velmora::velm::application::port
