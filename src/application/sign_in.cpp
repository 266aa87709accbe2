#include "application/sign_in.hpp"

#include <nlohmann/json.hpp>

#include "output/user_renderers.hpp"
#include "records/record_json.hpp"

namespace velmora::velm::application {

config::ClientConfig anonymousConfig(const config::ClientConfig& config) {
    return config.withAccessToken(std::nullopt).withWorkspaceId(std::nullopt);
}

void recordSignIn(application::ProfileService& profiles, const std::string& profileName,
                  const std::string& serverUrl, const std::string& accessToken,
                  records::TokenStore store) {
    if (store == records::TokenStore::Keyring) {
        profiles.saveAccessTokenInKeyring(profileName, serverUrl, accessToken);
    } else {
        if (!profiles.profileExists(profileName)) {
            profiles.createProfile(profileName, serverUrl);
        }
        profiles.saveAccessToken(profileName, accessToken);
    }
    profiles.useProfile(profileName);
}

void printSignedInUser(const output::OutputWriter& writer, const records::User& user) {
    output::renderUser(writer, user, output::toCompactJson(nlohmann::json(user)));
}

}  // namespace velmora::velm::application
