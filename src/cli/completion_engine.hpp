#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "application/candidate_kind.hpp"
#include "application/name_candidate.hpp"
#include "cli/completion_words.hpp"

namespace velmora::velm::cli {

using application::CandidateKind;

using CompletionCandidate = application::NameCandidate;
using application::NameScope;

/// The names of one kind that are not fixed by the program: local profiles and the service's
/// resources. Returns what it can; never throws.
using NameSource =
    std::function<std::vector<CompletionCandidate>(CandidateKind kind, const NameScope& scope)>;

struct CompletionAnswer {
    /// The shell is to complete a path on this machine itself.
    bool files = false;
    /// The candidates that begin with the word being completed, in the order to show them.
    std::vector<CompletionCandidate> candidates;
};

/// What may stand at the cursor of `line`, from the command catalogue: command words,
/// options, the values of an option and the candidates of an operand slot. Names that the
/// program does not fix come from `names`.
CompletionAnswer completeLine(const TypedLine& line, const NameSource& names);

/// The kind of candidate that stands at the cursor of `line` (nothing where a command word or
/// an option name does) and the scope its names are looked up in.
struct CompletionSlot {
    std::optional<CandidateKind> kind;
    NameScope scope;
};
CompletionSlot slotAt(const TypedLine& line);

/// Whether names of `kind` come from the service.
bool isServiceKind(CandidateKind kind);

}  // namespace velmora::velm::cli
