#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::velm::application::port {

/// Where a profile's token sits in the system keyring: the profile and the server origin it was
/// issued by, so that a token is never handed to another server.
struct KeyringEntry {
    std::string profileName;
    std::string serverUrl;
};

/// The system keyring could not be used: absent, locked, refusing, or silent past its deadline.
/// The message names the reason and never the token.
class KeyringUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Access tokens in the operating system's keyring. Every operation either completes or throws
/// KeyringUnavailable within a few seconds; none may fall back to another store.
class SystemKeyring {
  public:
    virtual ~SystemKeyring() = default;

    virtual std::optional<std::string> loadToken(const KeyringEntry& entry) = 0;
    /// Stores the token for the entry, replacing an earlier one.
    virtual void saveToken(const KeyringEntry& entry, const std::string& token) = 0;
    /// Removes the profile's token whatever server it was stored for; removing none is not an
    /// error.
    virtual void removeToken(const std::string& profileName) = 0;
};

}  // namespace velmora::velm::application::port
