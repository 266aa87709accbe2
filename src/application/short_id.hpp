#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace velmora::velm::application {

// Service identifiers are long (a run's is a 36-character UUID), so a selector that names no
// record exactly may name one by the start of its identifier, as a short id. Shorter selectors
// never do: a few characters would pick a record by chance.
inline constexpr std::size_t shortIdMinimumLength = 4;

/// Whether the selector has at least shortIdMinimumLength characters (UTF-8 code points).
bool longEnoughForShortId(std::string_view selector);

/// The outcome of looking a selector up as a short id: the one record whose identifier starts
/// with it (null when none does, or the selector is too short), or several.
template <typename Record>
struct ShortIdMatch {
    const Record* record = nullptr;
    bool ambiguous = false;
};

/// Only the records' `id` is matched this way, never a name or slug; the caller has already found
/// that nothing matches the selector exactly, which always wins.
template <typename Record>
ShortIdMatch<Record> matchShortId(const std::vector<Record>& records, std::string_view selector) {
    ShortIdMatch<Record> match;
    if (!longEnoughForShortId(selector)) {
        return match;
    }
    for (const Record& record : records) {
        if (!std::string_view(record.id).starts_with(selector)) {
            continue;
        }
        if (match.record != nullptr) {
            return {nullptr, true};
        }
        match.record = &record;
    }
    return match;
}

}  // namespace velmora::velm::application
