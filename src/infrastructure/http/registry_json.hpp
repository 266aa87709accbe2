/*
 * Declares the conversions between registry records and JSON: the decoders take one parsed value
 * and return a record, the encoders return a body still to be serialised.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "records/registry.hpp"

namespace velmora::velm::infrastructure::http {

records::Registry decodeRegistry(const nlohmann::json& value);
records::RegistryImage decodeRegistryImage(const nlohmann::json& value);
records::RegistryCleanupResult decodeRegistryCleanupResult(const nlohmann::json& value);
records::RegistryArtifact decodeRegistryArtifact(const nlohmann::json& value);
records::RegistryRepository decodeRegistryRepository(const nlohmann::json& value);
records::RegistryToken decodeRegistryToken(const nlohmann::json& value);

/// Only the present fields.
nlohmann::json encodeRegistryUpdate(const records::RegistryUpdate& update);
// Carries expiresAt even when the draft has none, then as null.
nlohmann::json encodeRegistryTokenDraft(const records::RegistryTokenDraft& draft);

}  // namespace velmora::velm::infrastructure::http
