#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::velm::application::port {

/// One resource as completion offers it: what the user types, what a shell shows beside it,
/// and the identifier the service knows it by. Never a token or a secret value.
struct CachedName {
    std::string id;
    std::string value;
    std::string description;

    bool operator==(const CachedName&) const = default;
};

/// Which list an entry holds: the names of one kind, as one profile sees them on one server in
/// one workspace ("" outside any).
struct NameCacheKey {
    std::string profile;
    std::string server;
    std::string workspace;
    std::string kind;

    bool operator==(const NameCacheKey&) const = default;
};

struct CachedNames {
    /// When the service gave the list, in seconds since the Unix epoch.
    std::int64_t fetchedAt = 0;
    std::vector<CachedName> names;

    bool operator==(const CachedNames&) const = default;
};

/// The names completion has fetched before, kept between invocations. Neither operation
/// throws: a cache that cannot be read or written is only slower.
class NameCache {
  public:
    virtual ~NameCache() = default;

    /// The entry stored under exactly this key; nothing when there is none or it is unusable.
    virtual std::optional<CachedNames> load(const NameCacheKey& key) const = 0;
    /// Replaces the entry in one step, so that a concurrent reader sees the old or the new one.
    virtual void store(const NameCacheKey& key, const CachedNames& names) = 0;
};

}  // namespace velmora::velm::application::port
