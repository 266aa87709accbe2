#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::velm::infrastructure::http {

/// Hands each element of a JSON array to `onElement`, built exactly as the JSON library would
/// build it (number kinds included, a repeated key keeping its last value), in order. Only for a
/// text that checkJsonSyntax found plainly valid and an array: that check is what makes reading
/// it this way safe and several times faster than the library's own reading, which takes a byte
/// at a time. Exceptions from `onElement` pass through; no element follows one.
void forEachPlainArrayElement(std::string_view text,
                              const std::function<void(const nlohmann::json&)>& onElement);

}  // namespace velmora::velm::infrastructure::http
