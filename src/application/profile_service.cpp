#include "application/profile_service.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmora::velm::application {
namespace {

const std::string kFallbackProfileName = "default";

[[noreturn]] void throwProfileNotFound(const std::string& name) {
    throw std::invalid_argument("profile not found: " + name);
}

// What to do instead, after the keyring's own reason. Reading or storing a token has two ways
// round the keyring; a removal that failed left everything as it was and can only be retried.
constexpr char kAvoidKeyring[] = "; sign in without --keyring, or set VELMORA_ACCESS_TOKEN";
constexpr char kRetryRemoval[] =
    "; nothing was changed: try again once the keyring can be used, or set VELMORA_ACCESS_TOKEN "
    "meanwhile";

// The server URL as a profile stores it: checked and normalised as every configuration is, with
// the environment's timeout and insecure-HTTP setting (whose own errors come first).
std::string normalisedServerUrl(const std::string& serverUrl) {
    const config::ClientConfig environment = config::ClientConfig::fromEnvironment();
    const config::ClientConfig checked(serverUrl, std::nullopt, environment.requestTimeout(),
                                       environment.allowInsecureHttp(), std::nullopt);
    return checked.serverUrl();
}

template <typename Call>
auto askKeyring(const char* advice, Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const port::KeyringUnavailable& failure) {
        throw port::KeyringUnavailable(failure.what() + std::string(advice));
    }
}

}  // namespace

ProfileService::ProfileService(application::port::ProfileRepository& profiles,
                               application::port::CredentialStore& credentials) noexcept
    : profiles_(profiles), credentials_(credentials) {}

ProfileService::ProfileService(application::port::ProfileRepository& profiles,
                               application::port::CredentialStore& credentials,
                               application::port::SystemKeyring& keyring) noexcept
    : profiles_(profiles), credentials_(credentials), keyring_(&keyring) {}

std::vector<ProfileService::Profile> ProfileService::listProfiles() const {
    std::vector<Profile> profiles = profiles_.listProfiles();
    // std::string compares as unsigned bytes, which is the order users see ("Zed" before "alpha").
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const Profile& a, const Profile& b) { return a.name < b.name; });
    return profiles;
}

std::optional<std::string> ProfileService::activeProfileName() const {
    return profiles_.activeProfileName();
}

bool ProfileService::profileExists(const std::string& name) const {
    return profiles_.findProfile(name).has_value();
}

ProfileService::Profile ProfileService::resolveProfile(
    const std::optional<std::string>& name) const {
    const std::string wanted =
        name ? *name : profiles_.activeProfileName().value_or(kFallbackProfileName);
    std::optional<Profile> profile = profiles_.findProfile(wanted);
    if (!profile) {
        throwProfileNotFound(wanted);
    }
    return *std::move(profile);
}

ProfileService::Profile ProfileService::createProfile(const std::string& name,
                                                      const std::string& serverUrl) {
    return newProfile(name, serverUrl, records::TokenStore::File);
}

ProfileService::Profile ProfileService::newProfile(const std::string& name,
                                                   const std::string& serverUrl,
                                                   records::TokenStore tokenStore) {
    if (name.empty()) {
        throw std::invalid_argument("profile name cannot be empty");
    }
    if (profiles_.findProfile(name)) {
        throw std::invalid_argument("profile already exists: " + name);
    }
    Profile profile{name, normalisedServerUrl(serverUrl), std::nullopt, tokenStore};
    profiles_.saveProfile(profile);
    if (!profiles_.activeProfileName()) {
        profiles_.setActiveProfile(name);
    }
    return profile;
}

void ProfileService::deleteProfile(const std::string& name) {
    const std::optional<Profile> profile = profiles_.findProfile(name);
    if (!profile) {
        throwProfileNotFound(name);
    }
    if (profile->tokenStore == records::TokenStore::Keyring) {
        askKeyring(kRetryRemoval, [&] { keyring().removeToken(name); });
    }
    profiles_.deleteProfile(name);
    credentials_.removeToken(name);
}

void ProfileService::useProfile(const std::string& name) {
    if (!profiles_.findProfile(name)) {
        throwProfileNotFound(name);
    }
    profiles_.setActiveProfile(name);
}

ProfileService::Profile ProfileService::setProfileWorkspace(const std::string& name,
                                                            const std::string& workspaceId) {
    Profile profile = resolveProfile(name);
    profile.workspaceId = workspaceId;
    profiles_.saveProfile(profile);
    return profile;
}

void ProfileService::saveAccessToken(const std::string& profileName, const std::string& token) {
    if (token.empty()) {
        throw std::invalid_argument("access token cannot be empty");
    }
    // The keyring entry goes first: when the keyring fails, the old token still works.
    std::optional<Profile> profile = profiles_.findProfile(profileName);
    if (profile && profile->tokenStore == records::TokenStore::Keyring) {
        leaveKeyring(*std::move(profile));
    }
    credentials_.saveToken(profileName, token);
}

void ProfileService::saveAccessTokenInKeyring(const std::string& profileName,
                                              const std::string& serverUrl,
                                              const std::string& token) {
    if (token.empty()) {
        throw std::invalid_argument("access token cannot be empty");
    }
    std::optional<Profile> profile = profiles_.findProfile(profileName);
    if (!profile && profileName.empty()) {
        throw std::invalid_argument("profile name cannot be empty");
    }
    const std::string server = profile ? profile->serverUrl : normalisedServerUrl(serverUrl);
    askKeyring(kAvoidKeyring, [&] { keyring().saveToken({profileName, server}, token); });
    if (!profile) {
        newProfile(profileName, server, records::TokenStore::Keyring);
    } else if (profile->tokenStore != records::TokenStore::Keyring) {
        profile->tokenStore = records::TokenStore::Keyring;
        profiles_.saveProfile(*profile);
    }
    if (credentials_.loadToken(profileName)) {
        credentials_.removeToken(profileName);
    }
}

void ProfileService::leaveKeyring(Profile profile) {
    askKeyring(kRetryRemoval, [&] { keyring().removeToken(profile.name); });
    profile.tokenStore = records::TokenStore::File;
    profiles_.saveProfile(profile);
}

void ProfileService::removeAccessToken(const std::string& profileName) {
    std::optional<Profile> profile = profiles_.findProfile(profileName);
    if (profile && profile->tokenStore == records::TokenStore::Keyring) {
        leaveKeyring(*std::move(profile));
    }
    credentials_.removeToken(profileName);
}

records::TokenSource ProfileService::tokenSource(const std::string& profileName) const {
    if (config::ClientConfig::fromEnvironment().accessToken()) {
        return records::TokenSource::Environment;
    }
    const std::optional<Profile> profile = profiles_.findProfile(profileName);
    if (profile && profile->tokenStore == records::TokenStore::Keyring) {
        return records::TokenSource::Keyring;
    }
    return credentials_.loadToken(profileName) ? records::TokenSource::File
                                               : records::TokenSource::None;
}

std::optional<std::string> ProfileService::storedToken(const std::string& profileName,
                                                       const std::optional<Profile>& profile,
                                                       KeyringLookup keyringLookup) const {
    if (!profile || profile->tokenStore != records::TokenStore::Keyring) {
        return credentials_.loadToken(profileName);
    }
    if (keyringLookup == KeyringLookup::Skip) {
        return std::nullopt;
    }
    return askKeyring(kAvoidKeyring, [&] {
        return keyring().loadToken({profileName, profile->serverUrl});
    });
}

port::SystemKeyring& ProfileService::keyring() const {
    if (keyring_ == nullptr) {
        throw port::KeyringUnavailable("no system keyring is available: velm has none here");
    }
    return *keyring_;
}

config::ResolvedClientConfig ProfileService::resolveClientConfig(
    const std::optional<std::string>& profileName, const std::optional<std::string>& serverUrl,
    const std::optional<std::string>& workspaceId,
    const std::optional<std::int64_t>& requestTimeout, KeyringLookup keyringLookup) const {
    // Environment errors end the resolution even when a later source would replace the value.
    config::ClientConfig config = config::ClientConfig::fromEnvironment();
    const std::string name =
        profileName ? *profileName : profiles_.activeProfileName().value_or(kFallbackProfileName);
    const std::optional<Profile> profile = profiles_.findProfile(name);
    if (profile) {
        config = config.withServerUrl(profile->serverUrl).withWorkspaceId(profile->workspaceId);
    }
    if (!config.accessToken()) {
        config = config.withAccessToken(storedToken(name, profile, keyringLookup));
    }
    if (serverUrl) {
        config = config.withServerUrl(*serverUrl);
    }
    if (workspaceId) {
        config = config.withWorkspaceId(*workspaceId);
    }
    if (requestTimeout) {
        config = config.withTimeout(*requestTimeout);
    }
    return config::ResolvedClientConfig{name, std::move(config)};
}

}  // namespace velmora::velm::application
