#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zephrin {

/// The bytes of an IPv4 (4 bytes) or IPv6 (16 bytes) literal without brackets, or nothing when
/// `text` is no address.
std::optional<std::vector<unsigned char>> parseIpAddress(const std::string& text);

}  // namespace zephrin
