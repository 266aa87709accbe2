#include "infrastructure/config/file_credential_store.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "infrastructure/config/configuration_directory.hpp"
#include "infrastructure/config/json_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using nlohmann::json;

constexpr DocumentSensitivity kSecret = DocumentSensitivity::secret;

}  // namespace

FileCredentialStore::FileCredentialStore()
    : FileCredentialStore(configurationDirectory() / "credentials.json") {}

FileCredentialStore::FileCredentialStore(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> FileCredentialStore::loadToken(const std::string& profileName) const {
    const json document = readJsonFile(file_, json::object(), kSecret);
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto token = document.find(profileName);
    if (token == document.end() || !token->is_string()) {
        return std::nullopt;
    }
    return token->get<std::string>();
}

void FileCredentialStore::saveToken(const std::string& profileName, const std::string& token) {
    updateJsonFile(
        file_, json::object(),
        [&profileName, &token](json& document) { document[profileName] = token; }, kSecret);
}

void FileCredentialStore::removeToken(const std::string& profileName) {
    updateJsonFile(
        file_, json::object(), [&profileName](json& document) { document.erase(profileName); },
        kSecret);
}

}  // namespace velmora::velm::infrastructure::config
