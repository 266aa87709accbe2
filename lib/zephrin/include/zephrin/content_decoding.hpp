#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zephrin {

/// Decoded output may be at most this many times the input (but always 65536 bytes).
inline constexpr std::size_t kMaxDecodeRatio = 100;
inline constexpr std::size_t kMinDecodeCapacity = 65536;

/// Decompresses a gzip (RFC 1952) body. Throws std::runtime_error "Failed to decompress gzip
/// data" when it is corrupt or expands beyond the bound above. Memory follows the output size.
std::string decodeGzip(std::string_view compressed);

/// Decompresses raw DEFLATE (RFC 1951, no zlib header). Throws std::runtime_error "Failed to
/// decompress deflate data" when it is corrupt or expands beyond the bound above.
std::string decodeDeflate(std::string_view compressed);

}  // namespace zephrin
