#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/port/credential_store.hpp"
#include "application/port/profile_repository.hpp"
#include "application/port/system_keyring.hpp"
#include "config/client_config.hpp"
#include "records/auth_status.hpp"
#include "records/profile.hpp"

namespace velmora::velm::application {

/// Whether a resolution fetches a token kept in the system keyring. Commands that never send the
/// stored token skip it: each fetch asks another process, which may be slow or missing.
enum class KeyringLookup : std::uint8_t { Fetch, Skip };

/// Profiles, the active profile and stored tokens as the commands see them. Holds references
/// to a repository, a credential store and, where the system has one, a keyring; it owns none.
/// A profile's token lives in exactly one of the two stores, which its profile records.
class ProfileService {
  public:
    using Profile = records::Profile;

    /// Without a keyring: a profile whose token lives in one fails when the token is needed.
    ProfileService(application::port::ProfileRepository& profiles,
                   application::port::CredentialStore& credentials) noexcept;
    ProfileService(application::port::ProfileRepository& profiles,
                   application::port::CredentialStore& credentials,
                   application::port::SystemKeyring& keyring) noexcept;

    /// All profiles sorted by name (byte order).
    std::vector<Profile> listProfiles() const;
    std::optional<std::string> activeProfileName() const;
    bool profileExists(const std::string& name) const;
    /// The named profile, else the active one, else "default"; throws "profile not found: …".
    Profile resolveProfile(const std::optional<std::string>& name) const;
    /// Validates and normalises the server URL; the first profile created becomes active.
    Profile createProfile(const std::string& name, const std::string& serverUrl);
    /// Deletes the profile and its stored token, wherever it lives.
    void deleteProfile(const std::string& name);
    void useProfile(const std::string& name);
    Profile setProfileWorkspace(const std::string& name, const std::string& workspaceId);
    /// Stores the token in credentials.json; throws "access token cannot be empty". The profile
    /// need not exist. A profile whose token lived in the keyring has it cleared there first and
    /// records the file as its store; a keyring failure then changes nothing.
    void saveAccessToken(const std::string& profileName, const std::string& token);
    /// Stores the token in the keyring for the profile and its server, creating the profile with
    /// `serverUrl` when it does not exist, records the keyring as its store and removes the
    /// file's token. The keyring is asked first, so its failure writes nothing.
    void saveAccessTokenInKeyring(const std::string& profileName, const std::string& serverUrl,
                                  const std::string& token);
    /// Removes the profile's token wherever it lives.
    void removeAccessToken(const std::string& profileName);
    /// Where the token resolveClientConfig found for the profile came from; call it only when
    /// that resolution produced a token.
    records::TokenSource tokenSource(const std::string& profileName) const;

    /// Combines environment, profile, stored token and overrides; highest precedence first:
    /// server URL: override, profile, VELMORA_SERVER_URL, built-in origin;
    /// token: VELMORA_ACCESS_TOKEN, token stored under the profile name;
    /// workspace: override, profile; timeout: override, VELMORA_HTTP_TIMEOUT_SECONDS, 30 s.
    /// The stored token is the keyring's for a profile whose token lives there (not fetched
    /// with KeyringLookup::Skip), else the file's.
    config::ResolvedClientConfig resolveClientConfig(
        const std::optional<std::string>& profileName = std::nullopt,
        const std::optional<std::string>& serverUrl = std::nullopt,
        const std::optional<std::string>& workspaceId = std::nullopt,
        const std::optional<std::int64_t>& requestTimeout = std::nullopt,
        KeyringLookup keyringLookup = KeyringLookup::Fetch) const;

  private:
    std::optional<std::string> storedToken(const std::string& profileName,
                                           const std::optional<Profile>& profile,
                                           KeyringLookup keyringLookup) const;
    Profile newProfile(const std::string& name, const std::string& serverUrl,
                       records::TokenStore tokenStore);
    /// Clears the keyring entry of a profile whose token lives there and records the file as
    /// its store again; a keyring failure changes nothing.
    void leaveKeyring(Profile profile);
    application::port::SystemKeyring& keyring() const;

    application::port::ProfileRepository& profiles_;
    application::port::CredentialStore& credentials_;
    application::port::SystemKeyring* keyring_ = nullptr;
};

}  // namespace velmora::velm::application
