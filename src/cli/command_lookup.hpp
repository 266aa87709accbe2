#pragma once

#include <span>
#include <string>
#include <string_view>

#include "application/command_catalogue.hpp"

namespace velmora::velm::cli {

// Lookups in the command table the application defines (application/command_catalogue.hpp),
// which the front end parses, documents and completes from.
using application::commandCatalogue;
using application::CommandId;
using application::CommandSpec;
using application::commandSpecOf;
using application::globalOptions;

using Words = std::span<const std::string_view>;

/// The first entry whose path equals `words`, or null.
const CommandSpec* findExact(Words words);

/// The entry with the longest path that is a prefix of `words` (the earlier one on equal length),
/// or null.
const CommandSpec* findLongestPrefix(Words words);

/// True when some entry's path begins with `words`; an empty `words` matches every entry.
bool hasPathStartingWith(Words words);

/// True for names that never take a value, whatever the command: the global flags, "help" and
/// every catalogue flag. The parser needs this before it knows the command.
bool isFlagName(std::string_view name);

/// True for names some command lets a user give more than once.
bool isRepeatableOptionName(std::string_view name);

/// The words joined with single spaces.
std::string joinWords(Words words);

}  // namespace velmora::velm::cli
