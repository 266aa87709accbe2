#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/group.hpp"

namespace velmora::velm::infrastructure::http {

application::port::Variable decodeVariable(const nlohmann::json& value);
application::port::VariableGroup decodeVariableGroup(const nlohmann::json& value);
application::port::SecretEntry decodeSecretEntry(const nlohmann::json& value);
application::port::SecretGroup decodeSecretGroup(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
