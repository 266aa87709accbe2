#include "application/registry_options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "application/option_values.hpp"
#include "application/prompts.hpp"

namespace velmora::velm::application {
namespace {

constexpr double kBytesPerGigabyte = 1073741824.0;
constexpr double kMaxGigabytes = 1000000.0;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::uint64_t parseQuotaGigabytes(std::string_view value) {
    const std::invalid_argument invalid(
        "--quota-gb must be a number of gigabytes greater than zero, such as 20 or 0.5");
    // from_chars also reads "inf", "nan" and a leading "-"; only a digit or a point may start.
    if (value.empty() || !(isDigit(value.front()) || value.front() == '.')) {
        throw invalid;
    }
    double gigabytes = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] =
        std::from_chars(value.data(), end, gigabytes, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(gigabytes) || gigabytes <= 0 ||
        gigabytes > kMaxGigabytes) {
        throw invalid;
    }
    const long long bytes = std::llround(gigabytes * kBytesPerGigabyte);
    return bytes < 1 ? 1 : static_cast<std::uint64_t>(bytes);
}

std::int32_t parseKeepCount(std::string_view value) {
    std::int32_t keep = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, keep);
    if (value.empty() || error != std::errc() || stop != end || keep < 1 || keep > 10000) {
        throw std::invalid_argument("--keep must be a whole number between 1 and 10000");
    }
    return keep;
}

std::vector<std::string> parseTokenPermissions(std::string_view value) {
    std::vector<std::string> permissions;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        const std::string_view piece = value.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string permission = parseEnumOption(piece, kRegistryPermissions, "permissions");
        if (std::find(permissions.begin(), permissions.end(), permission) == permissions.end()) {
            permissions.push_back(std::move(permission));
        }
        if (comma == std::string_view::npos) {
            return permissions;
        }
        start = comma + 1;
    }
}

}  // namespace velmora::velm::application
