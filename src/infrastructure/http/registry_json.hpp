#pragma once

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"
#include "records/registry.hpp"

namespace velmora::velm::infrastructure::http {

records::Registry decodeRegistry(const nlohmann::json& value);
records::RegistryImage decodeRegistryImage(const nlohmann::json& value);
records::RegistryCleanupResult decodeRegistryCleanupResult(const nlohmann::json& value);
records::RegistryArtifact decodeRegistryArtifact(const nlohmann::json& value);
records::RegistryRepository decodeRegistryRepository(const nlohmann::json& value);
// A decoder that is an object reads a reply value, or a list reply's element as read (see
// decodeElement).
struct DecodeRegistryToken {
    template <typename Value>
    records::RegistryToken operator()(const Value& value) const;
};
inline constexpr DecodeRegistryToken decodeRegistryToken;

/// Only the present fields.
nlohmann::json encodeRegistryUpdate(const records::RegistryUpdate& update);
// Carries expiresAt even when the draft has none, then as null.
nlohmann::json encodeRegistryTokenDraft(const records::RegistryTokenDraft& draft);

}  // namespace velmora::velm::infrastructure::http
