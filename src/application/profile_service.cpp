#include "application/profile_service.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmora::velm::application {
namespace {

const std::string kFallbackProfileName = "default";

[[noreturn]] void throwProfileNotFound(const std::string& name) {
    throw std::invalid_argument("profile not found: " + name);
}

}  // namespace

ProfileService::ProfileService(application::port::ProfileRepository& profiles,
                               application::port::CredentialStore& credentials) noexcept
    : profiles_(profiles), credentials_(credentials) {}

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
    if (name.empty()) {
        throw std::invalid_argument("profile name cannot be empty");
    }
    if (profiles_.findProfile(name)) {
        throw std::invalid_argument("profile already exists: " + name);
    }
    const config::ClientConfig environment = config::ClientConfig::fromEnvironment();
    const config::ClientConfig checked(serverUrl, std::nullopt, environment.requestTimeout(),
                                       environment.allowInsecureHttp(), std::nullopt);
    Profile profile{name, checked.serverUrl(), std::nullopt};
    profiles_.saveProfile(profile);
    if (!profiles_.activeProfileName()) {
        profiles_.setActiveProfile(name);
    }
    return profile;
}

void ProfileService::deleteProfile(const std::string& name) {
    if (!profiles_.findProfile(name)) {
        throwProfileNotFound(name);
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
    credentials_.saveToken(profileName, token);
}

void ProfileService::removeAccessToken(const std::string& profileName) {
    credentials_.removeToken(profileName);
}

config::ResolvedClientConfig ProfileService::resolveClientConfig(
    const std::optional<std::string>& profileName, const std::optional<std::string>& serverUrl,
    const std::optional<std::string>& workspaceId,
    const std::optional<std::int64_t>& requestTimeout) const {
    // Environment errors end the resolution even when a later source would replace the value.
    config::ClientConfig config = config::ClientConfig::fromEnvironment();
    const std::string name =
        profileName ? *profileName : profiles_.activeProfileName().value_or(kFallbackProfileName);
    if (const std::optional<Profile> profile = profiles_.findProfile(name)) {
        config = config.withServerUrl(profile->serverUrl).withWorkspaceId(profile->workspaceId);
    }
    if (!config.accessToken()) {
        config = config.withAccessToken(credentials_.loadToken(name));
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
