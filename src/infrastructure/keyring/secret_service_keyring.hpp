#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "application/port/system_keyring.hpp"

namespace velmora::velm::infrastructure::keyring {

/// The freedesktop Secret Service (GNOME Keyring, KWallet) through libsecret, which is loaded
/// only when a token is stored, fetched or removed: velm starts, and every command that keeps
/// its token in the file works, where libsecret or a session bus is missing. Tokens are items of
/// the default collection whose attributes name the profile and the server origin.
///
/// Every call is asynchronous and cancelled at the deadline: a keyring daemon that holds the
/// bus name without answering would otherwise block for D-Bus's own timeouts, 25 seconds each.
class SecretServiceKeyring final : public application::port::SystemKeyring {
  public:
    static constexpr char kLibrary[] = "libsecret-1.so.0";
    static constexpr std::chrono::milliseconds kDeadline{3000};

    explicit SecretServiceKeyring(std::string library = kLibrary,
                                  std::chrono::milliseconds deadline = kDeadline);
    ~SecretServiceKeyring() override;
    SecretServiceKeyring(const SecretServiceKeyring&) = delete;
    SecretServiceKeyring& operator=(const SecretServiceKeyring&) = delete;

    std::optional<std::string> loadToken(const application::port::KeyringEntry& entry) override;
    void saveToken(const application::port::KeyringEntry& entry, const std::string& token) override;
    void removeToken(const std::string& profileName) override;

  private:
    struct Session;
    /// Loads libsecret and opens the main context its replies arrive on, once.
    Session& session();

    std::string library_;
    std::chrono::milliseconds deadline_;
    std::unique_ptr<Session> session_;
};

}  // namespace velmora::velm::infrastructure::keyring
