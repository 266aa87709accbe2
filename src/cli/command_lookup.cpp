/*
 * Answers questions about the command table by scanning it linearly on each call. Some lookups
 * match typed words against entry paths; the name predicates ask whether any entry lists an
 * option, which lets the parser sort arguments before it has chosen a command. Returned entries
 * point into the table itself, so callers do not own them.
 */
#include "cli/command_lookup.hpp"

#include <algorithm>

namespace velmora::velm::cli {

using application::startsWith;

const CommandSpec* findExact(Words words) {
    for (const CommandSpec& entry : commandCatalogue) {
        if (std::ranges::equal(entry.path.view(), words)) {
            return &entry;
        }
    }
    return nullptr;
}

const CommandSpec* findLongestPrefix(Words words) {
    const CommandSpec* best = nullptr;
    for (const CommandSpec& entry : commandCatalogue) {
        // The strict comparison keeps the earlier entry on a tie. With paths "a" and "a b", the
        // words "a b c" select "a b".
        if (startsWith(words, entry.path.view()) &&
            (best == nullptr || entry.path.size() > best->path.size())) {
            best = &entry;
        }
    }
    return best;
}

bool hasPathStartingWith(Words words) {
    // The reverse of findLongestPrefix: here the words may be shorter than the path, so "a"
    // matches the path "a b".
    return std::any_of(
        commandCatalogue.begin(), commandCatalogue.end(),
        [&](const CommandSpec& entry) { return startsWith(entry.path.view(), words); });
}

bool isFlagName(std::string_view name) {
    return name == "help" || globalOptions.flags.contains(name) ||
           std::any_of(commandCatalogue.begin(), commandCatalogue.end(),
                       [&](const CommandSpec& entry) { return entry.flags.contains(name); });
}

bool isRepeatableOptionName(std::string_view name) {
    return std::any_of(
        commandCatalogue.begin(), commandCatalogue.end(),
        [&](const CommandSpec& entry) { return entry.repeatableOptions.contains(name); });
}

std::string joinWords(Words words) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            joined += ' ';
        }
        joined += words[i];
    }
    return joined;
}

}  // namespace velmora::velm::cli
