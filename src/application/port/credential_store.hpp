#pragma once

#include <optional>
#include <string>

namespace velmora::velm::application::port {

/// Access tokens per profile name. Tokens are secrets: implementations never put them in messages.
class CredentialStore {
  public:
    virtual ~CredentialStore() = default;

    virtual std::optional<std::string> loadToken(const std::string& profileName) const = 0;
    /// Stores the token under the name, replacing an earlier one.
    virtual void saveToken(const std::string& profileName, const std::string& token) = 0;
    /// Removing a name without a token is not an error.
    virtual void removeToken(const std::string& profileName) = 0;
};

}  // namespace velmora::velm::application::port
