#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zephrin {

struct ParsedUrl {
    std::string host;
    std::int32_t port = 80;
    std::string path = "/";
    bool secure = false;
};

/// Puts "http://" in front of a URL that names no scheme at all; anything else is unchanged.
std::string normalizeUrl(std::string_view url);

/// Splits a normalised "http://" or "https://" URL (scheme compared ignoring case) into host,
/// port and path. Throws std::runtime_error "Invalid URL format: <url>" when it does not parse
/// and std::out_of_range when the port does not fit in 32 bits.
ParsedUrl parseUrl(std::string_view url);

/// Whether the URL's first 8 characters are "https://", ignoring case.
bool isSecureUrl(std::string_view url);

/// Returns the URL unchanged, or throws std::runtime_error
/// "Unresolved route placeholder {name} in URL: <url>" when it still holds a "{name}" template
/// (name of letters, digits and underscores); only the first placeholder is named.
std::string ensureNoRoutePlaceholder(std::string_view url);

}  // namespace zephrin
