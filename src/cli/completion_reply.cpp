#include "cli/completion_reply.hpp"

#include <string_view>

namespace velmora::velm::cli {
namespace {

bool carriable(const CompletionCandidate& candidate) {
    const auto hasBreak = [](std::string_view text) {
        return text.find_first_of("\t\r\n") != std::string_view::npos;
    };
    return !candidate.value.empty() && !hasBreak(candidate.value) &&
           !hasBreak(candidate.description);
}

// Readline replaces the text after a quote the user left open, keeps that quote (closing it after
// a single match), and takes the replacement as it stands: it must read back as the value in
// that quote, or, outside one, with bash's special characters escaped.
std::string bashText(std::string_view value, const TypedLine& line) {
    if (!line.kept.empty() && value.starts_with(line.kept)) {
        value.remove_prefix(line.kept.size());
    }
    const PosixWord typed =
        readPosixWord(std::string_view(line.currentAsTyped).substr(line.kept.size()));
    if (typed.openQuote != 0 && value.starts_with(typed.plainBeforeQuote)) {
        value.remove_prefix(typed.plainBeforeQuote.size());
    }
    const std::string_view special = typed.openQuote == '\''  ? ""
                                     : typed.openQuote == '"' ? "\"\\$`"
                                                              : " '\"\\$`&|;()<>!*?[]{}~#^";
    std::string escaped;
    for (const char c : value) {
        if (typed.openQuote == '\'' && c == '\'') {
            escaped += "'\\''";
            continue;
        }
        if (special.find(c) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string zshItem(const CompletionCandidate& candidate) {
    std::string item;
    for (const char c : candidate.value) {
        if (c == ':' || c == '\\') {
            item += '\\';
        }
        item += c;
    }
    if (!candidate.description.empty()) {
        item += ':' + candidate.description;
    }
    return item;
}

std::string powerShellText(std::string_view value) {
    if (value.find_first_of(" '\"`$(){}@;,|&<>#") == std::string_view::npos) {
        return std::string(value);
    }
    std::string quoted = "'";
    for (const char c : value) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

}  // namespace

std::string formatReply(const CompletionAnswer& answer, const TypedLine& line,
                        CompletionShell shell) {
    std::string reply = answer.files ? "files\n" : "words\n";
    // Fish completes paths from a plain word, and its script has only the word as typed.
    if (answer.files && shell == CompletionShell::Fish &&
        line.current.find_first_of("\r\n") == std::string::npos) {
        reply += line.current + '\n';
    }
    for (const CompletionCandidate& candidate : answer.candidates) {
        if (!carriable(candidate)) {
            continue;
        }
        switch (shell) {
            case CompletionShell::Bash:
                reply += bashText(candidate.value, line);
                break;
            case CompletionShell::Zsh:
                reply += zshItem(candidate);
                break;
            case CompletionShell::Fish:
                reply += candidate.value;
                if (!candidate.description.empty()) {
                    reply += '\t' + candidate.description;
                }
                break;
            case CompletionShell::PowerShell:
                reply += powerShellText(candidate.value) + '\t' + candidate.value + '\t' +
                         (candidate.description.empty() ? candidate.value : candidate.description);
                break;
        }
        reply += '\n';
    }
    return reply;
}

}  // namespace velmora::velm::cli
