#pragma once

// The small grammars of a response: its status line, its field lines, the numbers and lists in
// its framing, and the parameters that chunk extensions and transfer codings share.

#include <zephrin/headers.hpp>

#include <array>
#include <cstdint>
#include <cstring>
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

/// Lookup tables of the inline readers below.
namespace tables {

constexpr std::array<bool, 256> tokenChars() {
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = true;
    for (const char c : std::string_view("!#$%&'*+-.^_`|~")) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}

inline constexpr std::array<bool, 256> kTokenChars = tokenChars();

}  // namespace tables

/// A token character: what field names, transfer codings and parameter names are made of.
inline bool isTokenChar(char c) {
    return tables::kTokenChars[static_cast<unsigned char>(c)];
}

/// Whether the token `name` is `lowerCase` (lower-case letters and "-") ignoring ASCII case.
/// Setting the 0x20 bit lower-cases a letter and changes no token character into a letter or
/// "-", so one compare does for each byte.
inline bool tokenIs(std::string_view name, std::string_view lowerCase) {
    if (name.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((name[i] | 0x20) != lowerCase[i]) return false;
    }
    return true;
}

struct StatusLine {
    std::int32_t code = 0;    ///< 0 when the line is not "HTTP/1.0" or "HTTP/1.1" and three digits
    char minorVersion = '1';  ///< the x of "HTTP/1.x"
    std::string_view reason;  ///< trimmed, a view into the line
};

/// Reads the head's first line (without its "\n"; a final "\r" is allowed).
StatusLine parseStatusLine(std::string_view line);

/// What is wrong with the bytes of a field value, or nullptr: CR and NUL may stand nowhere in
/// a field, and LF only ends a line.
inline const char* fieldValueFault(std::string_view value) {
    // Eight bytes at a time: whether any of them is CR or NUL, the bytes that nearly never
    // come; only then is each looked at.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const auto hasZeroByte = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
    std::size_t i = 0;
    for (; i + 8 <= value.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, value.data() + i, sizeof word);
        if ((hasZeroByte(word) | hasZeroByte(word ^ (ones * '\r')) |
             hasZeroByte(word ^ (ones * '\n'))) != 0) {
            break;
        }
    }
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r') return "bare CR in a field";
        if (c == '\n') return "bare LF in a field";
        if (c == '\0') return "NUL in a field";
    }
    return nullptr;
}

/// What is wrong with a field line (without its line end) that does not begin with white
/// space, or nullptr; on success `colon` is the position of its colon.
inline const char* fieldLineFault(std::string_view line, std::size_t& colon) {
    std::size_t i = 0;
    while (i < line.size() && isTokenChar(line[i])) ++i;
    if (i == line.size()) return "field line without a colon";
    if (line[i] != ':') {
        if (i == 0) return "invalid field name";
        std::size_t next = i;
        while (next < line.size() && isOptionalWhiteSpace(line[next])) ++next;
        if (next < line.size() && line[next] == ':') {
            return "whitespace before the colon of a field";
        }
        return line.find(':', i) == std::string_view::npos ? "field line without a colon"
                                                           : "invalid field name";
    }
    if (i == 0) return "invalid field name";
    colon = i;
    return fieldValueFault(line.substr(i + 1));
}

/// The value of a run of decimal digits; nothing beyond 64 bits.
std::optional<std::uint64_t> digitsValue(std::string_view digits);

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
