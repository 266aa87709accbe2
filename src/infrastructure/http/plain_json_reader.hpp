#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::velm::infrastructure::http {

/// Where the part of a text a check has passed ends, asked with the offset of an element about
/// to be read: an end beyond `offset` lets the reading go on up to it; one that is not means the
/// check stopped short and the reading stops there.
using CheckedExtent = std::function<std::size_t(std::size_t offset)>;

/// Hands each element of a JSON array to `onElement`, built exactly as the JSON library would
/// build it (number kinds included, a repeated key keeping its last value), in order. Only for a
/// text that checkJsonSyntax found plainly valid and an array, or, with `checkedPast`, one that
/// begins with "[" and is being checked while it is read: that check is what makes reading it
/// this way safe and several times faster than the library's own reading, which takes a byte at
/// a time. Exceptions from `onElement` pass through; no element follows one. False when the
/// reading stopped where the check did.
bool forEachPlainArrayElement(std::string_view text,
                              const std::function<void(const nlohmann::json&)>& onElement,
                              const CheckedExtent& checkedPast = {});

}  // namespace velmora::velm::infrastructure::http
