#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::velm::application {

/// --quota-gb as a byte count: a plain or exponent decimal number above 0 and at most 1000000
/// gigabytes (2^30 bytes each), rounded half away from zero and never below 1 byte.
std::uint64_t parseQuotaGigabytes(std::string_view value);

/// --keep: a whole number from 1 to 10000.
std::int32_t parseKeepCount(std::string_view value);

/// --permissions: comma-separated PULL and PUSH (any case, "-" for "_"), each kept once in the
/// order of its first appearance.
std::vector<std::string> parseTokenPermissions(std::string_view value);

}  // namespace velmora::velm::application
