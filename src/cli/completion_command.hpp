#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/completion_engine.hpp"
#include "cli/completion_words.hpp"

namespace velmora::velm::cli {

/// The hidden command the completion scripts call, absent from help and the manual page.
inline constexpr std::string_view kCompleteCommand = "__complete";

/// `velm __complete <shell> -- <words…>`: the words after "velm" up to the cursor, the last one
/// being the word under it. `velm __complete refresh -- <words…>` fetches the names that the
/// same line would offer into the cache and answers nothing.
struct CompletionRequest {
    /// Nothing for a refresh.
    std::optional<CompletionShell> shell;
    TypedLine line;
};

/// Whether the program's arguments are a call of the hidden command.
bool isCompletionRequest(std::span<const std::string_view> arguments);

/// The request, or nothing when the call is malformed (an unknown shell, no "--").
std::optional<CompletionRequest> readCompletionRequest(std::span<const std::string_view> arguments);

/// The arguments of the refresh that a stale answer for `request` wants.
std::vector<std::string> refreshArguments(const CompletionRequest& request);

/// The answer to print for `request`, names coming from `names`. A malformed request gets the
/// empty answer; never throws for any words.
std::string answerCompletion(const std::optional<CompletionRequest>& request,
                             const NameSource& names);

}  // namespace velmora::velm::cli
