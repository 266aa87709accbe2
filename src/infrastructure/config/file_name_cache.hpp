#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "application/port/name_cache.hpp"

namespace velmora::velm::infrastructure::config {

/// The completion names in the user's cache directory, one owner-only JSON file per key,
/// named by a hash of the key and holding the key itself: a file whose key differs, that is
/// damaged, a link, another user's or readable by others is ignored (and replaced by the next
/// store). Without a directory nothing is cached.
class FileNameCache final : public application::port::NameCache {
  public:
    explicit FileNameCache(std::optional<std::filesystem::path> directory);

    std::optional<application::port::CachedNames> load(
        const application::port::NameCacheKey& key) const override;
    void store(const application::port::NameCacheKey& key,
               const application::port::CachedNames& names) override;

    /// The file that holds the entry of `key`.
    std::filesystem::path fileFor(const application::port::NameCacheKey& key) const;

  private:
    static std::optional<application::port::CachedNames> entryOf(
        const nlohmann::json& document, const application::port::NameCacheKey& key);

    std::optional<std::filesystem::path> directory_;
};

}  // namespace velmora::velm::infrastructure::config
