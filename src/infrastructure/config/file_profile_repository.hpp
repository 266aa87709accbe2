#pragma once

#include <filesystem>

#include "application/port/profile_repository.hpp"

namespace velmora::velm::infrastructure::config {

/// Profiles in profiles.json. Keeps no cache: every operation reads the file again and every
/// change rewrites the whole document under the document's lock.
class FileProfileRepository final : public application::port::ProfileRepository {
  public:
    /// profiles.json in the configuration directory.
    FileProfileRepository();
    explicit FileProfileRepository(std::filesystem::path file);

    const std::filesystem::path& file() const noexcept { return file_; }

    std::vector<records::Profile> listProfiles() const override;
    std::optional<records::Profile> findProfile(const std::string& name) const override;
    void saveProfile(const records::Profile& profile) override;
    void deleteProfile(const std::string& name) override;
    std::optional<std::string> activeProfileName() const override;
    void setActiveProfile(const std::string& name) override;

  private:
    std::filesystem::path file_;
};

}  // namespace velmora::velm::infrastructure::config
