#include "config/client_config.hpp"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace velmora::velm::config {
namespace {

constexpr std::string_view kSecureScheme = "https://";
constexpr std::string_view kPlainScheme = "http://";

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

bool isMalformedValue(const std::optional<std::string>& value) {
    return value && (value->empty() || hasLineBreak(*value));
}

// Messages never quote the token: it is a secret.
void validateAccessToken(const std::optional<std::string>& accessToken) {
    if (isMalformedValue(accessToken)) {
        throw std::invalid_argument("Velmora access token is malformed");
    }
}

void validateWorkspaceId(const std::optional<std::string>& workspaceId) {
    if (isMalformedValue(workspaceId)) {
        throw std::invalid_argument("Velmora workspace id is malformed");
    }
}

void validateTimeout(std::int64_t requestTimeout) {
    if (requestTimeout < ClientConfig::kMinRequestTimeout ||
        requestTimeout > ClientConfig::kMaxRequestTimeout) {
        throw std::invalid_argument("request timeout must be between 1 and 300 seconds");
    }
}

}  // namespace

const char* defaultServerUrl() noexcept {
    return VELM_DEFAULT_SERVER_URL;
}

std::string normalizeServerUrl(const std::string& serverUrl, bool allowInsecureHttp) {
    const bool secure = serverUrl.starts_with(kSecureScheme);
    const bool plain = serverUrl.starts_with(kPlainScheme);
    if (!secure && !(plain && allowInsecureHttp)) {
        throw std::invalid_argument("Velmora server URL must use HTTPS");
    }
    std::string origin = serverUrl;
    while (origin.size() > kSecureScheme.size() && origin.ends_with('/')) {
        origin.pop_back();
    }
    const std::size_t authorityStart = origin.find("://") + 3;
    if (authorityStart >= origin.size() ||
        origin.find_first_of("/?#@ \t\r\n", authorityStart) != std::string::npos) {
        throw std::invalid_argument("Velmora server URL must contain only scheme and authority");
    }
    return origin;
}

ClientConfig::ClientConfig(std::string serverUrl, std::optional<std::string> accessToken,
                           std::int64_t requestTimeout, bool allowInsecureHttp,
                           std::optional<std::string> workspaceId)
    : serverUrl_(normalizeServerUrl(serverUrl, allowInsecureHttp)),
      accessToken_(std::move(accessToken)),
      requestTimeout_(requestTimeout),
      allowInsecureHttp_(allowInsecureHttp),
      workspaceId_(std::move(workspaceId)) {
    validateTimeout(requestTimeout_);
    validateAccessToken(accessToken_);
    validateWorkspaceId(workspaceId_);
}

ClientConfig ClientConfig::withServerUrl(std::string serverUrl) const {
    return ClientConfig(std::move(serverUrl), accessToken_, requestTimeout_, allowInsecureHttp_,
                        workspaceId_);
}

ClientConfig ClientConfig::withAccessToken(std::optional<std::string> accessToken) const {
    return ClientConfig(serverUrl_, std::move(accessToken), requestTimeout_, allowInsecureHttp_,
                        workspaceId_);
}

ClientConfig ClientConfig::withTimeout(std::int64_t requestTimeout) const {
    return ClientConfig(serverUrl_, accessToken_, requestTimeout, allowInsecureHttp_, workspaceId_);
}

ClientConfig ClientConfig::withWorkspaceId(std::optional<std::string> workspaceId) const {
    return ClientConfig(serverUrl_, accessToken_, requestTimeout_, allowInsecureHttp_,
                        std::move(workspaceId));
}

}  // namespace velmora::velm::config
