#pragma once

#include <string>

#include "cli/completion_engine.hpp"
#include "cli/completion_words.hpp"

namespace velmora::velm::cli {

/// The answer as the shell's completion script reads it: a first line "files" (the shell
/// completes a path itself; for fish the next line is the word under the cursor, unquoted) or
/// "words", then one line per candidate, written for that shell:
/// - bash: the text that replaces the word, without what bash keeps before "=" or ":": special
///   characters escaped with backslashes, or, after a quote the user left open, the rest of
///   the value as it reads inside that quote;
/// - zsh: "value:description" for _describe, ":" and "\" in the value escaped;
/// - fish: "value", or "value<TAB>description";
/// - PowerShell: "text to insert<TAB>text to list<TAB>tooltip", the text quoted as PowerShell
///   needs it.
/// A candidate holding a line break or a tab cannot be carried and is left out.
std::string formatReply(const CompletionAnswer& answer, const TypedLine& line,
                        CompletionShell shell);

}  // namespace velmora::velm::cli
