#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora::velm::infrastructure::http {

// Most of a reply's bytes sit inside strings, and most of those stand for themselves, so the
// scan below looks at eight bytes at a time. In each mask the lowest flagged byte is always one
// that matters (a false flag can only follow a true one, carried up by the subtraction), so on a
// little-endian machine its place is the first that matters.
namespace string_scan {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

inline std::uint64_t load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Nonzero when some byte of `word` is below `limit` (at most 0x80) or is not ASCII.
inline std::uint64_t anyBelowOrHigh(std::uint64_t word, std::uint8_t limit) {
    return ((word - limit * kOnes) | word) & kHighs;
}

inline std::uint64_t anyEqual(std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (static_cast<std::uint8_t>(c) * kOnes);
    return (x - kOnes) & ~x & kHighs;
}

}  // namespace string_scan

/// The first byte at or after `at` that is a quote, a backslash, a control byte or not ASCII;
/// `end` when there is none.
inline const char* skipPlainAsciiInString(const char* at, const char* end) {
    using namespace string_scan;
    while (end - at >= 8) {
        const std::uint64_t word = load(at);
        const std::uint64_t mask =
            anyBelowOrHigh(word, 0x20) | anyEqual(word, '"') | anyEqual(word, '\\');
        if (mask != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return at + std::countr_zero(mask) / 8;
            }
            break;
        }
        at += 8;
    }
    while (at != end && static_cast<unsigned char>(*at) >= 0x20 &&
           static_cast<unsigned char>(*at) < 0x80 && *at != '"' && *at != '\\') {
        ++at;
    }
    return at;
}

}  // namespace velmora::velm::infrastructure::http
