#pragma once

#include <nlohmann/json.hpp>

#include "records/group.hpp"

namespace velmora::velm::infrastructure::http {

records::Variable decodeVariable(const nlohmann::json& value);
records::VariableGroup decodeVariableGroup(const nlohmann::json& value);
records::SecretEntry decodeSecretEntry(const nlohmann::json& value);
records::SecretGroup decodeSecretGroup(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
