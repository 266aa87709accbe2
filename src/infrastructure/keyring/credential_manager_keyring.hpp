#pragma once

#include <cstddef>
#include <string>

#include "application/port/system_keyring.hpp"

namespace velmora::velm::infrastructure::keyring {

/// The Windows Credential Manager: one generic credential per profile, named "velm:" and the
/// profile name, whose user name is the server origin. Credentials persist on this machine
/// only; they do not roam with the profile's application data.
class CredentialManagerKeyring final : public application::port::SystemKeyring {
  public:
    /// The most a generic credential holds (CRED_MAX_CREDENTIAL_BLOB_SIZE). Windows refuses
    /// more, but wine does not, so a longer token is refused here before any call.
    static constexpr std::size_t kMaxTokenBytes = 5 * 512;

    std::optional<std::string> loadToken(const application::port::KeyringEntry& entry) override;
    void saveToken(const application::port::KeyringEntry& entry, const std::string& token) override;
    void removeToken(const std::string& profileName) override;
};

}  // namespace velmora::velm::infrastructure::keyring
