#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::velm::records {

/// Where a profile's access token is kept.
enum class TokenStore : std::uint8_t {
    /// credentials.json in the configuration directory.
    File,
    /// The system keyring; the configuration files then hold no token for the profile.
    Keyring,
};

/// One named service connection kept in the local configuration.
struct Profile {
    std::string name;
    std::string serverUrl;
    std::optional<std::string> workspaceId;
    TokenStore tokenStore = TokenStore::File;

    bool operator==(const Profile&) const = default;
};

}  // namespace velmora::velm::records
