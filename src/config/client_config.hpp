#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::velm::config {

/// The validated connection settings of one invocation. Only the validating constructor makes
/// one, so every instance holds a normalised origin and well-formed values; the with… copies
/// go through the constructor again.
class ClientConfig {
  public:
    static constexpr std::int64_t kDefaultRequestTimeout = 30;
    static constexpr std::int64_t kMinRequestTimeout = 1;
    static constexpr std::int64_t kMaxRequestTimeout = 300;

    /// Throws std::invalid_argument; checks the server URL, the timeout, the token and the
    /// workspace id in that order.
    ClientConfig(std::string serverUrl, std::optional<std::string> accessToken,
                 std::int64_t requestTimeout, bool allowInsecureHttp,
                 std::optional<std::string> workspaceId);

    /// Settings from VELMORA_SERVER_URL, VELMORA_ACCESS_TOKEN, VELMORA_HTTP_TIMEOUT_SECONDS and
    /// VELMORA_ALLOW_INSECURE_HTTP over the built-in defaults; no workspace.
    static ClientConfig fromEnvironment();

    const std::string& serverUrl() const noexcept { return serverUrl_; }
    const std::optional<std::string>& accessToken() const noexcept { return accessToken_; }
    /// Whole seconds, 1 to 300.
    std::int64_t requestTimeout() const noexcept { return requestTimeout_; }
    bool allowInsecureHttp() const noexcept { return allowInsecureHttp_; }
    const std::optional<std::string>& workspaceId() const noexcept { return workspaceId_; }

    ClientConfig withServerUrl(std::string serverUrl) const;
    ClientConfig withAccessToken(std::optional<std::string> accessToken) const;
    ClientConfig withTimeout(std::int64_t requestTimeout) const;
    ClientConfig withWorkspaceId(std::optional<std::string> workspaceId) const;

    bool operator==(const ClientConfig&) const = default;

  private:
    std::string serverUrl_;
    std::optional<std::string> accessToken_;
    std::int64_t requestTimeout_;
    bool allowInsecureHttp_;
    std::optional<std::string> workspaceId_;
};

/// The configuration of one invocation with the profile name it was resolved under (whether or
/// not such a profile is stored).
struct ResolvedClientConfig {
    std::string profileName;
    ClientConfig config;
};

/// The built-in service origin (a build setting).
const char* defaultServerUrl() noexcept;

/// Checks and normalises a server origin: "https://" (or "http://" when insecure HTTP is
/// allowed) plus a non-empty authority, trailing slashes removed. Throws std::invalid_argument.
std::string normalizeServerUrl(const std::string& serverUrl, bool allowInsecureHttp);

}  // namespace velmora::velm::config
