#include "infrastructure/config/file_name_cache.hpp"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "infrastructure/config/private_cache_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using application::port::CachedName;
using application::port::CachedNames;
using application::port::NameCacheKey;

constexpr int kFormat = 1;
// Far above any real list of names; keeps a planted giant file from being read whole.
constexpr std::size_t kLargestEntry = 8 * 1024 * 1024;

nlohmann::json keyDocument(const NameCacheKey& key) {
    return {{"kind", key.kind},
            {"profile", key.profile},
            {"server", key.server},
            {"workspace", key.workspace}};
}

// FNV-1a: a stable file name per key; the key inside the file settles any collision.
std::string hashName(const NameCacheKey& key) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::string* part : {&key.profile, &key.server, &key.workspace, &key.kind}) {
        for (const unsigned char c : *part) {
            hash = (hash ^ c) * 0x100000001b3ULL;
        }
        hash = (hash ^ 0xffU) * 0x100000001b3ULL;
    }
    constexpr std::array<char, 16> digits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string name(16, '0');
    for (std::size_t i = 0; i < name.size(); ++i) {
        name[name.size() - 1 - i] = digits[(hash >> (4 * i)) & 0xfU];
    }
    return "names-" + name + ".json";
}

std::optional<CachedName> nameOf(const nlohmann::json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    CachedName name;
    for (const auto& [field, member] : {std::pair{"id", &name.id}, std::pair{"value", &name.value},
                                        std::pair{"description", &name.description}}) {
        const auto found = entry.find(field);
        if (found == entry.end() || !found->is_string()) {
            return std::nullopt;
        }
        *member = found->get<std::string>();
    }
    return name;
}

}  // namespace

FileNameCache::FileNameCache(std::optional<std::filesystem::path> directory)
    : directory_(std::move(directory)) {}

std::filesystem::path FileNameCache::fileFor(const NameCacheKey& key) const {
    return directory_.value_or(std::filesystem::path()) / hashName(key);
}

std::optional<CachedNames> FileNameCache::load(const NameCacheKey& key) const {
    if (!directory_) {
        return std::nullopt;
    }
    const std::optional<std::string> text = readPrivateFile(fileFor(key), kLargestEntry);
    if (!text) {
        return std::nullopt;
    }
    try {
        return entryOf(nlohmann::json::parse(*text, nullptr, false), key);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<CachedNames> FileNameCache::entryOf(const nlohmann::json& document,
                                                  const NameCacheKey& key) {
    if (!document.is_object() || document.value("format", 0) != kFormat ||
        !document.contains("key") || document["key"] != keyDocument(key) ||
        !document.contains("fetchedAt") || !document["fetchedAt"].is_number_integer() ||
        !document.contains("names") || !document["names"].is_array()) {
        return std::nullopt;
    }
    CachedNames cached;
    cached.fetchedAt = document["fetchedAt"].get<std::int64_t>();
    for (const nlohmann::json& entry : document["names"]) {
        std::optional<CachedName> name = nameOf(entry);
        if (!name) {
            return std::nullopt;
        }
        cached.names.push_back(std::move(*name));
    }
    return cached;
}

void FileNameCache::store(const NameCacheKey& key, const CachedNames& names) {
    if (!directory_ || !preparePrivateDirectory(*directory_)) {
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const CachedName& name : names.names) {
        list.push_back({{"description", name.description}, {"id", name.id}, {"value", name.value}});
    }
    const nlohmann::json document = {{"fetchedAt", names.fetchedAt},
                                     {"format", kFormat},
                                     {"key", keyDocument(key)},
                                     {"names", std::move(list)}};
    // Names from the service may hold invalid UTF-8; replacing it keeps the dump from throwing.
    replacePrivateFile(fileFor(key),
                       document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace velmora::velm::infrastructure::config
