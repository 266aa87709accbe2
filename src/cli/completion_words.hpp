#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::velm::cli {

enum class CompletionShell : std::uint8_t { Bash, Zsh, Fish, PowerShell };

/// "bash", "zsh", "fish" or "powershell"; nothing for any other name.
std::optional<CompletionShell> completionShellNamed(std::string_view name);

/// The command line as the shell handed it over, its quoting removed: the words before the
/// cursor and the word under it.
struct TypedLine {
    std::vector<std::string> before;
    /// The word being completed, without its quotes; empty after a space.
    std::string current;
    /// The word being completed as typed, quotes and all.
    std::string currentAsTyped;
    /// The leading part of `currentAsTyped` that the shell keeps when it inserts a candidate:
    /// bash replaces only what follows the last "=" or ":" of an option word.
    std::string kept;
};

/// A word as bash or zsh reads it: '…', "…" (where only \", \\, \$ and \` are escapes) and
/// backslash escapes.
struct PosixWord {
    std::string plain;
    /// The quote left open at the end of the word, or 0.
    char openQuote = 0;
    /// What comes before that open quote, unquoted.
    std::string plainBeforeQuote;
};
PosixWord readPosixWord(std::string_view word);

/// The word with the shell's quoting removed: as `readPosixWord` for bash and zsh; for fish the
/// same but that a backslash escapes ' and itself inside '…', and "…" knows only \", \$ and
/// \\; '…' (with '' for a quote), "…" and backtick escapes for PowerShell. A quote left open
/// runs to the end of the word.
std::string unquoteWord(std::string_view word, CompletionShell shell);

/// `words` are what follows "velm" up to the cursor, the last being the word under it, in the
/// form each shell's script hands them over: bash, zsh and PowerShell pass every word as typed;
/// fish passes the earlier words unquoted already (`commandline -opc`) and the word under the
/// cursor as typed (`commandline -ct`). Bash splits "--output=json" into "--output", "=",
/// "json"; those pieces are joined again.
TypedLine readTypedLine(std::span<const std::string_view> words, CompletionShell shell);

/// `words` already unquoted and whole, as a refresh in the background gets them.
TypedLine readPlainLine(std::span<const std::string_view> words);

}  // namespace velmora::velm::cli
