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

}  // namespace

// Matches ^HTTP/1\.[01]\s+(\d{3})(?:\s*(.*?))?\r?$ where "." excludes CR and LF: after the
// digits and any white space, the rest may hold a CR only as its very last character.
StatusLine parseStatusLine(std::string_view line) {
    constexpr std::string_view prefix = "HTTP/1.";
    if (line.size() < prefix.size() + 1 || line.substr(0, prefix.size()) != prefix) return {};
    std::size_t i = prefix.size();
    if (line[i] != '0' && line[i] != '1') return {};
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
    while (i < line.size() && isAsciiSpace(line[i])) ++i;
    std::string_view rest = line.substr(i);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    if (rest.find_first_of("\r\n") != std::string_view::npos) return {};
    return StatusLine{code, trim(rest)};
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

// Reading stops at the first byte that is no hexadecimal digit, so extensions after ";" and
// trailing white space are never looked at, and need not be cut off first.
ChunkSize parseChunkSizeLine(std::string_view line) {
    bool negative = false;
    std::size_t i = skipSpaceAndPlus(line, negative);
    if (negative) return {};
    if (line.size() - i >= 3 && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X') &&
        hexValue(line[i + 2]) >= 0) {
        i += 2;
    }
    if (i >= line.size() || hexValue(line[i]) < 0) return {};
    std::uint64_t value = 0;
    for (; i < line.size() && hexValue(line[i]) >= 0; ++i) {
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            return {ChunkSizeStatus::TooLarge, 0};
        }
        value = (value << 4) | static_cast<std::uint64_t>(hexValue(line[i]));
    }
    return {ChunkSizeStatus::Ok, value};
}

}  // namespace zephrin::detail
