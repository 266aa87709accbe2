#pragma once

// The small grammars of a response: its status line and the numbers in its framing.

#include <zephrin/headers.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zephrin::detail {

/// The most bytes one buffer can hold: a message declared longer can never arrive whole.
inline std::size_t maxBufferLength() {
    return std::string().max_size();
}

struct StatusLine {
    std::int32_t code = 0;    ///< 0 when the line is not "HTTP/1.0" or "HTTP/1.1" and three digits
    std::string_view reason;  ///< trimmed, a view into the line
};

/// Reads the head's first line (without its "\n"; a final "\r" is allowed).
StatusLine parseStatusLine(std::string_view line);

/// Unsigned decimal the way strtoull reads it (leading white space, optional "+", digits up to
/// the first non-digit); nothing for no digits, a minus sign or a value beyond 64 bits.
std::optional<std::uint64_t> parseDecimalSize(std::string_view text);

enum class ChunkSizeStatus { Ok, Invalid, TooLarge };

struct ChunkSize {
    ChunkSizeStatus status = ChunkSizeStatus::Invalid;
    std::uint64_t value = 0;
};

/// Reads a chunk-size line (without its CRLF) as if trimmed and cut at the first ";", then
/// hexadecimal the way strtoull reads it (leading white space, optional "+" and "0x"). A minus
/// sign is invalid rather than wrapping.
ChunkSize parseChunkSizeLine(std::string_view line);

}  // namespace zephrin::detail
