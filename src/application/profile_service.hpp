#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/port/credential_store.hpp"
#include "application/port/profile_repository.hpp"
#include "config/client_config.hpp"
#include "records/profile.hpp"

namespace velmora::velm::application {

/// Profiles, the active profile and stored tokens as the commands see them. Holds references
/// to a repository and a credential store it does not own.
class ProfileService {
  public:
    using Profile = records::Profile;

    ProfileService(application::port::ProfileRepository& profiles,
                   application::port::CredentialStore& credentials) noexcept;

    /// All profiles sorted by name (byte order).
    std::vector<Profile> listProfiles() const;
    std::optional<std::string> activeProfileName() const;
    bool profileExists(const std::string& name) const;
    /// The named profile, else the active one, else "default"; throws "profile not found: …".
    Profile resolveProfile(const std::optional<std::string>& name) const;
    /// Validates and normalises the server URL; the first profile created becomes active.
    Profile createProfile(const std::string& name, const std::string& serverUrl);
    /// Deletes the profile and its stored token.
    void deleteProfile(const std::string& name);
    void useProfile(const std::string& name);
    Profile setProfileWorkspace(const std::string& name, const std::string& workspaceId);
    /// Throws "access token cannot be empty"; the profile need not exist.
    void saveAccessToken(const std::string& profileName, const std::string& token);
    void removeAccessToken(const std::string& profileName);

    /// Combines environment, profile, stored token and overrides; highest precedence first:
    /// server URL: override, profile, VELMORA_SERVER_URL, built-in origin;
    /// token: VELMORA_ACCESS_TOKEN, token stored under the profile name;
    /// workspace: override, profile; timeout: override, VELMORA_HTTP_TIMEOUT_SECONDS, 30 s.
    config::ResolvedClientConfig resolveClientConfig(
        const std::optional<std::string>& profileName = std::nullopt,
        const std::optional<std::string>& serverUrl = std::nullopt,
        const std::optional<std::string>& workspaceId = std::nullopt,
        const std::optional<std::int64_t>& requestTimeout = std::nullopt) const;

  private:
    application::port::ProfileRepository& profiles_;
    application::port::CredentialStore& credentials_;
};

}  // namespace velmora::velm::application
