#pragma once

// The small grammars of a response: its status line, its field lines, the numbers and lists in
// its framing, and the parameters that chunk extensions and transfer codings share.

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

inline bool isOptionalWhiteSpace(char c) {
    return c == ' ' || c == '\t';
}

/// A token character: what field names, transfer codings and parameter names are made of.
bool isTokenChar(char c);

struct StatusLine {
    std::int32_t code = 0;    ///< 0 when the line is not "HTTP/1.0" or "HTTP/1.1" and three digits
    char minorVersion = '1';  ///< the x of "HTTP/1.x"
    std::string_view reason;  ///< trimmed, a view into the line
};

/// Reads the head's first line (without its "\n"; a final "\r" is allowed).
StatusLine parseStatusLine(std::string_view line);

/// What is wrong with a field line (without its line end) that does not begin with white
/// space, or nullptr; on success `colon` is the position of its colon.
const char* fieldLineFault(std::string_view line, std::size_t& colon);

/// What is wrong with the bytes of a field value, or nullptr: CR and NUL may stand nowhere in
/// a field, and LF only ends a line.
const char* fieldValueFault(std::string_view value);

/// Unsigned decimal the way strtoull reads it (leading white space, optional "+", digits up to
/// the first non-digit); nothing for no digits, a minus sign or a value beyond 64 bits.
std::optional<std::uint64_t> parseDecimalSize(std::string_view text);

/// A Content-Length value: digits, with optional white space around them; a list of equal
/// values (a length repeated by an intermediary) reads as one. `text` is the first value as
/// written, to compare with another field; nothing when the value is not of that form, or lists
/// differing values (then `differing` is set).
struct ContentLengthValue {
    std::string_view text;
    bool differing = false;
};
std::optional<ContentLengthValue> readContentLength(std::string_view value);

/// Where a list of parameters (each BWS ";" BWS name [BWS "=" BWS (token / quoted-string)])
/// that starts at `from` ends: the first byte that cannot continue it, or npos when one is
/// malformed. A parameter without "=" is refused when `valueRequired`.
std::size_t skipParameters(std::string_view text, std::size_t from, bool valueRequired);

/// The transfer codings of one Transfer-Encoding value, in order, told to `coding` one name
/// at a time (their parameters checked and skipped); false when the list is malformed.
template <typename Visit>
bool forEachTransferCoding(std::string_view value, Visit&& coding);

enum class ChunkSizeStatus { Ok, Invalid, TooLarge };

struct ChunkSize {
    ChunkSizeStatus status = ChunkSizeStatus::Invalid;
    std::uint64_t value = 0;
};

/// Reads a chunk-size line (without its CRLF): hexadecimal digits, then well-formed chunk
/// extensions and nothing else.
ChunkSize parseChunkSizeLine(std::string_view line);

template <typename Visit>
bool forEachTransferCoding(std::string_view value, Visit&& coding) {
    std::size_t i = 0;
    for (;;) {
        while (i < value.size() && (isOptionalWhiteSpace(value[i]) || value[i] == ',')) ++i;
        if (i == value.size()) return true;
        const std::size_t begin = i;
        while (i < value.size() && isTokenChar(value[i])) ++i;
        if (i == begin) return false;
        coding(value.substr(begin, i - begin));
        i = skipParameters(value, i, true);
        if (i == std::string_view::npos) return false;
        while (i < value.size() && isOptionalWhiteSpace(value[i])) ++i;
        if (i < value.size() && value[i] != ',') return false;
    }
}

}  // namespace zephrin::detail
