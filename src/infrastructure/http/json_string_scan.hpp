#pragma once

#include <cstdint>
#include <cstring>

namespace velmora::velm::infrastructure::http {

// Most of a reply's bytes sit inside strings, and most of those stand for themselves, so the
// scans below look at eight bytes at a time and only step byte by byte near one that matters.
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
        if (anyBelowOrHigh(word, 0x20) | anyEqual(word, '"') | anyEqual(word, '\\')) {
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
