#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/registry.hpp"

namespace velmora::velm::infrastructure::http {

application::port::Registry decodeRegistry(const nlohmann::json& value);
application::port::RegistryImage decodeRegistryImage(const nlohmann::json& value);
application::port::RegistryCleanupResult decodeRegistryCleanupResult(const nlohmann::json& value);
application::port::RegistryArtifact decodeRegistryArtifact(const nlohmann::json& value);
application::port::RegistryRepository decodeRegistryRepository(const nlohmann::json& value);
application::port::RegistryToken decodeRegistryToken(const nlohmann::json& value);

/// Only the present fields.
nlohmann::json encodeRegistryUpdate(const application::port::RegistryUpdate& update);
nlohmann::json encodeRegistryTokenDraft(const application::port::RegistryTokenDraft& draft);

}  // namespace velmora::velm::infrastructure::http
