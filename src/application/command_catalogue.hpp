#pragma once

#include <span>

#include "application/candidate_kind.hpp"
#include "application/command_id.hpp"
#include "application/name_list.hpp"
#include "application/session_need.hpp"

namespace velmora::velm::application {

struct CommandContext;
struct ParsedCommand;

/// Runs one command once its session is open; returns the exit status.
using CommandHandler = int (*)(const CommandContext& context);

/// Checks option values that need no session, so that a typo is reported before any service
/// call (the session itself may call the service to resolve --workspace).
using OptionCheck = void (*)(const ParsedCommand& command);

/// Everything about one command, in one row: the words that name it and the options it accepts,
/// which the front end parses, documents and completes; and what the dispatcher opens and runs.
struct CommandSpec {
    CommandId id = CommandId::Help;
    /// One to three words.
    WordList<3> path;
    /// Exactly as many names as the command takes positional operands; shown only in usage text.
    WordList<2> operands;
    /// What each operand is, in the order of `operands`; completion offers candidates of it.
    OperandKinds<2> operandKinds;
    /// Names, without the leading "--", of the options that take a value.
    NameSet<6> valueOptions;
    /// What each value option's value is; exactly one entry per name in `valueOptions`.
    OptionKinds<6> optionKinds;
    /// Always a subset of `valueOptions`.
    NameSet<6> requiredOptions;
    NameSet<2> flags;
    /// Options that may be given more than once, every value kept in order; a subset of
    /// `valueOptions`.
    NameSet<3> repeatableOptions;
    /// At least one of `valueOptions` must be given (flags do not count).
    bool requiresAnyOption = false;
    /// Lines that help prints below the usage line and the manual page beside it, for what the
    /// usage line cannot say (such as exit statuses of its own); most commands have none.
    std::span<const std::string_view> notes;
    SessionNeed session = SessionNeed::None;
    /// Null for help, version and completion, which the front end answers before dispatch.
    CommandHandler run = nullptr;
    OptionCheck checkOptions = nullptr;
};

/// The options every command accepts besides its own.
struct GlobalOptions {
    NameSet<5> valueOptions;
    OptionKinds<5> optionKinds;
    NameSet<2> flags;
};

inline constexpr GlobalOptions globalOptions{
    .valueOptions = {"jq", "output", "profile", "timeout", "workspace"},
    .optionKinds = {{"jq", CandidateKind::Text},
                    {"output", CandidateKind::OutputFormat},
                    {"profile", CandidateKind::Profile},
                    {"timeout", CandidateKind::Text},
                    {"workspace", CandidateKind::Workspace}},
    .flags = {"no-color", "quiet"},
};

/// Every command `velm` accepts, in the order in which lookups scan them and help lists them;
/// one row per command identifier. Constant-initialised.
extern const std::span<const CommandSpec> commandCatalogue;

/// The row of a command identifier; an identifier without a row is an internal error.
const CommandSpec& commandSpecOf(CommandId id);

}  // namespace velmora::velm::application
