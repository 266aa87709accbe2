#pragma once

#include <filesystem>

#include "application/port/credential_store.hpp"

namespace velmora::velm::infrastructure::config {

/// Tokens in credentials.json, an object from profile name to token. The file and its temporary
/// file are owner-only from creation on, and no message quotes the file's content.
class FileCredentialStore final : public application::port::CredentialStore {
  public:
    /// credentials.json in the configuration directory.
    FileCredentialStore();
    explicit FileCredentialStore(std::filesystem::path file);

    const std::filesystem::path& file() const noexcept { return file_; }

    std::optional<std::string> loadToken(const std::string& profileName) const override;
    void saveToken(const std::string& profileName, const std::string& token) override;
    void removeToken(const std::string& profileName) override;

  private:
    std::filesystem::path file_;
};

}  // namespace velmora::velm::infrastructure::config
