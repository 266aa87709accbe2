#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application/port/credential_store.hpp"
#include "application/port/profile_repository.hpp"
#include "application/port/system_keyring.hpp"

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

/// A keyring in memory that records every call; with `failure` set, every call throws it as the
/// real keyrings report an unusable keyring, and changes nothing.
class InMemoryKeyring : public port::SystemKeyring {
  public:
    /// Profile name to {server, token}.
    std::map<std::string, std::pair<std::string, std::string>> entries;
    std::optional<std::string> failure;
    std::vector<std::string> calls;

    std::optional<std::string> loadToken(const port::KeyringEntry& entry) override {
        record("load " + entry.profileName);
        const auto found = entries.find(entry.profileName);
        if (found == entries.end() || found->second.first != entry.serverUrl) return std::nullopt;
        return found->second.second;
    }
    void saveToken(const port::KeyringEntry& entry, const std::string& token) override {
        record("save " + entry.profileName);
        entries[entry.profileName] = {entry.serverUrl, token};
    }
    void removeToken(const std::string& profileName) override {
        record("remove " + profileName);
        entries.erase(profileName);
    }

  private:
    void record(std::string call) {
        calls.push_back(std::move(call));
        if (failure) throw port::KeyringUnavailable(*failure);
    }
};

}  // namespace velmora::velm::application::testing
