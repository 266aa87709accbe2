#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/profile.hpp"

namespace velmora::velm::application::port {

/// Where profiles and the active-profile marker are kept.
class ProfileRepository {
  public:
    virtual ~ProfileRepository() = default;

    /// All profiles in stored order.
    virtual std::vector<records::Profile> listProfiles() const = 0;
    /// The first profile with exactly this name.
    virtual std::optional<records::Profile> findProfile(const std::string& name) const = 0;
    /// Inserts the profile or replaces the stored one of the same name.
    virtual void saveProfile(const records::Profile& profile) = 0;
    /// Throws std::invalid_argument "profile not found: <name>" when nothing is removed.
    virtual void deleteProfile(const std::string& name) = 0;
    virtual std::optional<std::string> activeProfileName() const = 0;
    /// Throws std::invalid_argument "profile not found: <name>" for an unknown name.
    virtual void setActiveProfile(const std::string& name) = 0;
};

}  // namespace velmora::velm::application::port
