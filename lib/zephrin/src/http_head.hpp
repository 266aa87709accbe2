#pragma once

// Pieces of response-head parsing shared by the completeness check and the response parser.

#include <zephrin/headers.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zephrin::detail {

struct StatusLine {
    std::int32_t code = 0;  ///< 0 when the line is not "HTTP/1.0" or "HTTP/1.1" and three digits
    std::string message;
};

/// Reads the head's first line (without its "\n"; a final "\r" is allowed).
StatusLine parseStatusLine(std::string_view line);

/// The head's first line, up to its "\n".
inline std::string_view firstLine(std::string_view head) {
    return head.substr(0, head.find('\n'));
}

/// Calls visit(name, value) for every header line after the status line, in order: a trailing
/// "\r" is dropped, an empty line ends the headers, lines without ":" are skipped; the name is
/// the raw text before the first ":" and the value is trimmed.
template <typename Visitor>
void forEachHeaderLine(std::string_view head, Visitor&& visit) {
    std::size_t lineStart = head.find('\n');
    while (lineStart != std::string_view::npos) {
        ++lineStart;
        const std::size_t lineEnd = head.find('\n', lineStart);
        std::string_view line =
            head.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                     : lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return;
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            visit(line.substr(0, colon), trim(line.substr(colon + 1)));
        }
        lineStart = lineEnd;
    }
}

/// Unsigned decimal the way strtoull reads it (leading white space, optional "+", digits up to
/// the first non-digit); nothing for no digits, a minus sign or a value beyond 64 bits.
std::optional<std::uint64_t> parseDecimalSize(std::string_view text);

enum class ChunkSizeStatus { Ok, Invalid, TooLarge };

struct ChunkSize {
    ChunkSizeStatus status = ChunkSizeStatus::Invalid;
    std::uint64_t value = 0;
};

/// Reads a chunk-size line (without its CRLF): trimmed, cut at the first ";", then hexadecimal
/// the way strtoull reads it (optional "0x"). A minus sign is invalid rather than wrapping.
ChunkSize parseChunkSizeLine(std::string_view line);

/// Decodes the chunked body that starts at `from` in place: the chunks' data is moved to
/// `from` onwards and the end of that data returned; bytes past it are left as they were.
/// Fails as decodeChunked does.
std::size_t compactChunks(std::string& text, std::size_t from);

}  // namespace zephrin::detail
