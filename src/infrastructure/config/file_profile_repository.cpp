#include "infrastructure/config/file_profile_repository.hpp"

#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "infrastructure/config/configuration_directory.hpp"
#include "infrastructure/config/json_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using nlohmann::json;
using records::Profile;

const json& emptyDocument() {
    static const json document = {{"activeProfile", nullptr}, {"profiles", json::array()}};
    return document;
}

[[noreturn]] void throwProfileNotFound(const std::string& name) {
    throw std::invalid_argument("profile not found: " + name);
}

// The key appears only for a token in the keyring, so profiles that keep theirs in
// credentials.json are written as before and earlier versions read every file this one writes.
constexpr char kTokenStoreKey[] = "tokenStore";
constexpr char kKeyringStore[] = "keyring";

records::TokenStore tokenStoreOf(const json& element, const std::string& profileName) {
    const auto store = element.find(kTokenStoreKey);
    if (store == element.end() || store->is_null()) {
        return records::TokenStore::File;
    }
    // A store this version does not know must not be read as the file: that would look for
    // the token in the wrong place and report the profile signed out.
    if (store->get<std::string>() != kKeyringStore) {
        throw std::runtime_error("profile " + profileName +
                                 " keeps its token in a store this version of velm does not know");
    }
    return records::TokenStore::Keyring;
}

// Walking a "profiles" value that is not an array follows the JSON library: an object's member
// values, or any other value as one element (which then fails the object check).
std::vector<Profile> profilesOf(const json& document) {
    std::vector<Profile> profiles;
    for (const json& element : document.value("profiles", json::array())) {
        Profile profile{element.at("name").get<std::string>(),
                        element.at("serverUrl").get<std::string>(), std::nullopt};
        if (const auto workspace = element.find("workspaceId");
            workspace != element.end() && !workspace->is_null()) {
            profile.workspaceId = workspace->get<std::string>();
        }
        profile.tokenStore = tokenStoreOf(element, profile.name);
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

json toJson(const Profile& profile) {
    json element = {
        {"name", profile.name},
        {"serverUrl", profile.serverUrl},
        {"workspaceId", profile.workspaceId ? json(*profile.workspaceId) : json(nullptr)}};
    if (profile.tokenStore == records::TokenStore::Keyring) {
        element[kTokenStoreKey] = kKeyringStore;
    }
    return element;
}

// Stored elements without "name" count as named with the empty text.
bool hasName(const json& element, const std::string& name) {
    return element.value("name", std::string()) == name;
}

std::size_t removeProfilesNamed(json& profiles, const std::string& name) {
    std::size_t removed = 0;
    if (profiles.is_array()) {
        for (auto it = profiles.begin(); it != profiles.end();) {
            if (hasName(*it, name)) {
                it = profiles.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
    } else if (profiles.is_object()) {
        for (auto it = profiles.begin(); it != profiles.end();) {
            if (hasName(it.value(), name)) {
                it = profiles.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
    } else if (!profiles.is_null() && hasName(profiles, name)) {
        profiles = json::array();
        removed = 1;
    }
    return removed;
}

json firstRemainingName(const json& profiles) {
    if (profiles.empty() || profiles.is_null()) {
        return nullptr;
    }
    return profiles.begin()->value("name", std::string());
}

}  // namespace

FileProfileRepository::FileProfileRepository()
    : FileProfileRepository(configurationDirectory() / "profiles.json") {}

FileProfileRepository::FileProfileRepository(std::filesystem::path file) : file_(std::move(file)) {}

std::vector<Profile> FileProfileRepository::listProfiles() const {
    return profilesOf(readJsonFile(file_, emptyDocument()));
}

std::optional<Profile> FileProfileRepository::findProfile(const std::string& name) const {
    for (Profile& profile : listProfiles()) {
        if (profile.name == name) {
            return std::move(profile);
        }
    }
    return std::nullopt;
}

void FileProfileRepository::saveProfile(const Profile& profile) {
    updateJsonFile(file_, emptyDocument(), [&profile](json& document) {
        json& profiles = document["profiles"];
        for (json& element : profiles) {
            if (hasName(element, profile.name)) {
                element = toJson(profile);
                return;
            }
        }
        profiles.push_back(toJson(profile));
    });
}

void FileProfileRepository::deleteProfile(const std::string& name) {
    updateJsonFile(file_, emptyDocument(), [&name](json& document) {
        json& profiles = document["profiles"];
        if (removeProfilesNamed(profiles, name) == 0) {
            throwProfileNotFound(name);
        }
        const auto active = document.find("activeProfile");
        if (active != document.end() && active->is_string() && *active == name) {
            *active = firstRemainingName(profiles);
        }
    });
}

std::optional<std::string> FileProfileRepository::activeProfileName() const {
    const json document = readJsonFile(file_, emptyDocument());
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto active = document.find("activeProfile");
    if (active == document.end() || active->is_null()) {
        return std::nullopt;
    }
    return active->get<std::string>();
}

void FileProfileRepository::setActiveProfile(const std::string& name) {
    // The check runs on the document being changed, under its lock, so a profile deleted by
    // another process in the meantime is never made active.
    updateJsonFile(file_, emptyDocument(), [&name](json& document) {
        bool found = false;
        for (const Profile& profile : profilesOf(document)) {
            found = found || profile.name == name;
        }
        if (!found) {
            throwProfileNotFound(name);
        }
        document["activeProfile"] = name;
    });
}

}  // namespace velmora::velm::infrastructure::config
