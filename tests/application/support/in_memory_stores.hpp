#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/port/credential_store.hpp"
#include "application/port/profile_repository.hpp"

namespace velmora::velm::application::testing {

/// Profiles kept in memory, in insertion order, with the file repository's rules.
class InMemoryProfileRepository : public port::ProfileRepository {
  public:
    std::vector<records::Profile> stored;
    std::optional<std::string> active;

    std::vector<records::Profile> listProfiles() const override { return stored; }
    std::optional<records::Profile> findProfile(const std::string& name) const override {
        for (const auto& profile : stored) {
            if (profile.name == name) return profile;
        }
        return std::nullopt;
    }
    void saveProfile(const records::Profile& profile) override {
        for (auto& existing : stored) {
            if (existing.name == profile.name) {
                existing = profile;
                return;
            }
        }
        stored.push_back(profile);
    }
    void deleteProfile(const std::string& name) override {
        const auto before = stored.size();
        std::erase_if(stored, [&](const records::Profile& p) { return p.name == name; });
        if (stored.size() == before) throw std::invalid_argument("profile not found: " + name);
        if (active == name) {
            active = stored.empty() ? std::nullopt : std::optional(stored.front().name);
        }
    }
    std::optional<std::string> activeProfileName() const override { return active; }
    void setActiveProfile(const std::string& name) override {
        if (!findProfile(name)) throw std::invalid_argument("profile not found: " + name);
        active = name;
    }
};

class InMemoryCredentialStore : public port::CredentialStore {
  public:
    std::map<std::string, std::string> tokens;
    int removals = 0;

    std::optional<std::string> loadToken(const std::string& profileName) const override {
        const auto found = tokens.find(profileName);
        if (found == tokens.end()) return std::nullopt;
        return found->second;
    }
    void saveToken(const std::string& profileName, const std::string& token) override {
        tokens[profileName] = token;
    }
    void removeToken(const std::string& profileName) override {
        ++removals;
        tokens.erase(profileName);
    }
};

}  // namespace velmora::velm::application::testing
