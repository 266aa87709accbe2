#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::velm::records {

/// Where the token a command sends comes from, in the order the sources are consulted.
enum class TokenSource : std::uint8_t {
    Environment,
    Keyring,
    File,
    None,
};

/// What `auth status` reports about one profile.
struct AuthStatus {
    std::string profileName;
    std::string serverUrl;
    TokenSource tokenSource = TokenSource::None;
    /// Whether the service took the token; absent when there was none to offer.
    std::optional<bool> accepted;
};

}  // namespace velmora::velm::records
