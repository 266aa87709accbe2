#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "application/command_id.hpp"
#include "cli/name_list.hpp"

namespace velmora::velm::cli {

// The command vocabulary the front end produces for the application.
using application::commandCount;
using application::CommandId;

/// One catalogue entry: the words that name a command and the options it accepts.
struct CommandSpec {
    CommandId id = CommandId::Help;
    /// One to three words.
    WordList<3> path;
    /// Exactly as many names as the command takes positional operands; shown only in usage text.
    WordList<2> operands;
    /// Names, without the leading "--", of the options that take a value.
    NameSet<6> valueOptions;
    /// Always a subset of `valueOptions`.
    NameSet<6> requiredOptions;
    NameSet<2> flags;
    /// At least one of `valueOptions` must be given (flags do not count).
    bool requiresAnyOption = false;
};

/// The options every command accepts besides its own.
struct GlobalOptions {
    NameSet<4> valueOptions;
    NameSet<2> flags;
};

using Words = std::span<const std::string_view>;

/// Every command `velm` accepts, in the order in which lookups scan them. Constant-initialised.
extern const std::array<CommandSpec, commandCount> commandCatalogue;

inline constexpr GlobalOptions globalOptions{
    .valueOptions = {"output", "profile", "timeout", "workspace"},
    .flags = {"no-color", "quiet"},
};

/// The first entry whose path equals `words`, or null.
const CommandSpec* findExact(Words words);

/// The entry with the longest path that is a prefix of `words` (the earlier one on equal length),
/// or null.
const CommandSpec* findLongestPrefix(Words words);

/// True when some entry's path begins with `words`; an empty `words` matches every entry.
bool hasPathStartingWith(Words words);

/// The entry of a command identifier; every identifier below `commandCount` has one.
const CommandSpec& commandSpecOf(CommandId id);

/// True for names that never take a value, whatever the command: the global flags, "help" and
/// every catalogue flag. The parser needs this before it knows the command.
bool isFlagName(std::string_view name);

/// The words joined with single spaces.
std::string joinWords(Words words);

}  // namespace velmora::velm::cli
