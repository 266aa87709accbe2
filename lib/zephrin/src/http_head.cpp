#include "http_head.hpp"

#include <limits>

namespace zephrin::detail {
namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t skipSpaceAndPlus(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i])) ++i;
    negative = i < text.size() && text[i] == '-';
    if (i < text.size() && text[i] == '+') ++i;
    return i;
}

std::size_t skipOptionalWhiteSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isOptionalWhiteSpace(text[i])) ++i;
    return i;
}

std::size_t skipToken(std::string_view text, std::size_t i) {
    while (i < text.size() && isTokenChar(text[i])) ++i;
    return i;
}

// A quoted-string starting at its opening quote: where it ends, or npos when it does not or
// holds a byte it may not (a control character other than HTAB).
std::size_t skipQuotedString(std::string_view text, std::size_t i) {
    for (++i; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') return i + 1;
        if (c == '\\') {
            if (++i == text.size()) return std::string_view::npos;
            const auto escaped = static_cast<unsigned char>(text[i]);
            if ((escaped < 0x20 && escaped != '\t') || escaped == 0x7f) {
                return std::string_view::npos;
            }
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

}  // namespace

// Matches ^HTTP/1\.[01]\s+(\d{3})(?:\s+(.*?))?\s*\r?$ where "." excludes CR and LF: after the
// digits and any white space, the rest may hold a CR only as its very last character.
StatusLine parseStatusLine(std::string_view line) {
    constexpr std::string_view prefix = "HTTP/1.";
    if (line.size() < prefix.size() + 1 || line.substr(0, prefix.size()) != prefix) return {};
    std::size_t i = prefix.size();
    if (line[i] != '0' && line[i] != '1') return {};
    const char minorVersion = line[i];
    ++i;
    const std::size_t spaceBegin = i;
    while (i < line.size() && isAsciiSpace(line[i])) ++i;
    if (i == spaceBegin) return {};
    if (line.size() - i < 3 || !isDigit(line[i]) || !isDigit(line[i + 1]) ||
        !isDigit(line[i + 2])) {
        return {};
    }
    const std::int32_t code =
        (line[i] - '0') * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
    i += 3;
    // The status code is three digits exactly: a fourth is no part of a reason.
    if (i < line.size() && !isAsciiSpace(line[i])) return {};
    while (i < line.size() && isAsciiSpace(line[i])) ++i;
    std::string_view rest = line.substr(i);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    if (rest.find_first_of("\r\n") != std::string_view::npos) return {};
    return StatusLine{code, minorVersion, trim(rest)};
}

std::optional<std::uint64_t> parseDecimalSize(std::string_view text) {
    bool negative = false;
    std::size_t i = skipSpaceAndPlus(text, negative);
    if (negative || i >= text.size() || !isDigit(text[i])) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> digitsValue(std::string_view digits) {
    std::uint64_t value = 0;
    // Nineteen digits always fit in 64 bits.
    if (digits.size() <= 19) {
        for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        return value;
    }
    for (const char c : digits) {
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, static_cast<std::uint64_t>(c - '0'), &value)) {
            return std::nullopt;
        }
    }
    return value;
}

std::optional<ContentLengthValue> readContentLength(std::string_view value) {
    ContentLengthValue length;
    std::size_t i = 0;
    for (;;) {
        i = skipOptionalWhiteSpace(value, i);
        const std::size_t begin = i;
        while (i < value.size() && isDigit(value[i])) ++i;
        if (i == begin) return std::nullopt;
        const std::string_view digits = value.substr(begin, i - begin);
        if (length.text.empty()) {
            length.text = digits;
        } else if (digits != length.text) {
            length.differing = true;
        }
        i = skipOptionalWhiteSpace(value, i);
        if (i == value.size()) break;
        if (value[i++] != ',') return std::nullopt;
    }
    return length;
}

std::size_t skipParameters(std::string_view text, std::size_t from, bool valueRequired) {
    std::size_t end = from;
    for (;;) {
        std::size_t i = skipOptionalWhiteSpace(text, end);
        if (i == text.size() || text[i] != ';') return end;
        i = skipOptionalWhiteSpace(text, i + 1);
        const std::size_t nameEnd = skipToken(text, i);
        if (nameEnd == i) return std::string_view::npos;
        i = skipOptionalWhiteSpace(text, nameEnd);
        if (i == text.size() || text[i] != '=') {
            if (valueRequired) return std::string_view::npos;
            end = nameEnd;
            continue;
        }
        i = skipOptionalWhiteSpace(text, i + 1);
        if (i < text.size() && text[i] == '"') {
            end = skipQuotedString(text, i);
            if (end == std::string_view::npos) return end;
        } else {
            end = skipToken(text, i);
            if (end == i) return std::string_view::npos;
        }
    }
}

ChunkSize parseChunkSizeLine(std::string_view line) {
    std::size_t i = 0;
    std::uint64_t value = 0;
    for (; i < line.size() && hexValue(line[i]) >= 0; ++i) {
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            return {ChunkSizeStatus::TooLarge, 0};
        }
        value = (value << 4) | static_cast<std::uint64_t>(hexValue(line[i]));
    }
    if (i == 0) return {};
    // A size line is nearly always the digits alone.
    if (i != line.size() && skipParameters(line, i, false) != line.size()) return {};
    return {ChunkSizeStatus::Ok, value};
}

}  // namespace zephrin::detail
