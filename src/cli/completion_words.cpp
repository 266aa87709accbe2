#include "cli/completion_words.hpp"

#include <algorithm>

namespace velmora::velm::cli {
namespace {

// Fish's quotes differ from the POSIX shells': a backslash escapes a quote and itself inside
// '…' too, and "…" knows only \", \$ and \\.
std::string unquoteFish(std::string_view word) {
    std::string plain;
    char quote = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        const std::string_view escapable = quote == '\'' ? "'\\" : quote == '"' ? "\"$\\" : "";
        if (c == '\\' && i + 1 < word.size() &&
            (quote == 0 || escapable.find(word[i + 1]) != std::string_view::npos)) {
            plain += word[++i];
        } else if (quote != 0 && c == quote) {
            quote = 0;
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
        } else {
            plain += c;
        }
    }
    return plain;
}

std::string unquotePowerShell(std::string_view word) {
    std::string plain;
    char quote = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (quote == '\'') {
            if (c == '\'' && i + 1 < word.size() && word[i + 1] == '\'') {
                plain += word[++i];
            } else if (c == '\'') {
                quote = 0;
            } else {
                plain += c;
            }
        } else if (c == '`' && i + 1 < word.size()) {
            plain += word[++i];
        } else if (c == quote) {
            quote = 0;
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
        } else {
            plain += c;
        }
    }
    return plain;
}

bool isWordBreak(std::string_view word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c == '=' || c == ':'; });
}

// Bash cuts words at every character of COMP_WORDBREAKS, so "--output=js" arrives as three words
// and readline replaces only the last; "=" or ":" alone joins its neighbours again.
std::vector<std::string> joinBashWordBreaks(std::span<const std::string_view> words,
                                            std::string& kept) {
    std::vector<std::string> joined;
    bool glueNext = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const bool last = i + 1 == words.size();
        if (isWordBreak(word) && !joined.empty()) {
            joined.back() += word;
            glueNext = true;
            if (last) {
                kept = joined.back();
            }
            continue;
        }
        if (glueNext) {
            if (last) {
                kept = joined.back();
            }
            joined.back() += word;
        } else {
            joined.emplace_back(word);
            if (last) {
                kept.clear();
            }
        }
        glueNext = false;
    }
    return joined;
}

}  // namespace

std::optional<CompletionShell> completionShellNamed(std::string_view name) {
    if (name == "bash") {
        return CompletionShell::Bash;
    }
    if (name == "zsh") {
        return CompletionShell::Zsh;
    }
    if (name == "fish") {
        return CompletionShell::Fish;
    }
    if (name == "powershell") {
        return CompletionShell::PowerShell;
    }
    return std::nullopt;
}

PosixWord readPosixWord(std::string_view word) {
    PosixWord read;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        const char quote = read.openQuote;
        if (quote == '\'') {
            if (c == '\'') {
                read.openQuote = 0;
            } else {
                read.plain += c;
            }
        } else if (c == '\\' && i + 1 < word.size() &&
                   (quote == 0 ||
                    std::string_view("\"\\$`").find(word[i + 1]) != std::string_view::npos)) {
            read.plain += word[++i];
        } else if (quote == '"' && c == '"') {
            read.openQuote = 0;
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            read.openQuote = c;
            read.plainBeforeQuote = read.plain;
        } else {
            read.plain += c;
        }
    }
    if (read.openQuote == 0) {
        read.plainBeforeQuote.clear();
    }
    return read;
}

std::string unquoteWord(std::string_view word, CompletionShell shell) {
    switch (shell) {
        case CompletionShell::PowerShell:
            return unquotePowerShell(word);
        case CompletionShell::Fish:
            return unquoteFish(word);
        case CompletionShell::Bash:
        case CompletionShell::Zsh:
            break;
    }
    return readPosixWord(word).plain;
}

TypedLine readTypedLine(std::span<const std::string_view> words, CompletionShell shell) {
    TypedLine line;
    std::vector<std::string> typed;
    if (shell == CompletionShell::Bash) {
        typed = joinBashWordBreaks(words, line.kept);
    } else {
        typed.assign(words.begin(), words.end());
    }
    if (typed.empty()) {
        typed.emplace_back();
    }
    line.currentAsTyped = typed.back();
    line.current = unquoteWord(line.currentAsTyped, shell);
    typed.pop_back();
    // Fish's script hands over the earlier words as `commandline -opc` gives them, unquoted
    // already: unquoting them again would misread a quote or backslash in a name.
    for (std::string& word : typed) {
        line.before.push_back(shell == CompletionShell::Fish ? std::move(word)
                                                             : unquoteWord(word, shell));
    }
    return line;
}

TypedLine readPlainLine(std::span<const std::string_view> words) {
    TypedLine line;
    if (!words.empty()) {
        line.before.assign(words.begin(), words.end() - 1);
        line.current = words.back();
        line.currentAsTyped = line.current;
    }
    return line;
}

}  // namespace velmora::velm::cli
