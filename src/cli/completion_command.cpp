/*
 * Handles the hidden completion call, whose arguments are the completion command, a shell name or
 * "refresh", "--", and then the words of the line. Reading yields a request in which an unset
 * shell means refresh, and answering turns a request into the text to print. A refresh call can be
 * rebuilt from a request.
 */
#include "cli/completion_command.hpp"

#include "cli/completion_reply.hpp"

namespace velmora::velm::cli {

bool isCompletionRequest(std::span<const std::string_view> arguments) {
    return !arguments.empty() && arguments.front() == kCompleteCommand;
}

std::optional<CompletionRequest> readCompletionRequest(
    std::span<const std::string_view> arguments) {
    // The size test comes first because it guards both index reads; exactly three arguments pass,
    // with an empty line.
    if (arguments.size() < 3 || arguments[0] != kCompleteCommand || arguments[2] != "--") {
        return std::nullopt;
    }
    CompletionRequest request;
    if (arguments[1] != "refresh") {
        request.shell = completionShellNamed(arguments[1]);
        if (!request.shell) {
            return std::nullopt;
        }
    }
    // A refresh gets the words already unquoted, and whole.
    request.line = request.shell ? readTypedLine(arguments.subspan(3), *request.shell)
                                 : readPlainLine(arguments.subspan(3));
    return request;
}

// Builds the argument shape that readCompletionRequest accepts. The current word always goes last,
// even when empty, so it stays distinct from the words before it.
std::vector<std::string> refreshArguments(const CompletionRequest& request) {
    std::vector<std::string> arguments{std::string(kCompleteCommand), "refresh", "--"};
    arguments.insert(arguments.end(), request.line.before.begin(), request.line.before.end());
    arguments.push_back(request.line.current);
    return arguments;
}

std::string answerCompletion(const std::optional<CompletionRequest>& request,
                             const NameSource& names) {
    // A malformed request gets the fixed "words" reply and a refresh gets empty text; past this
    // point the shell is set and can be dereferenced.
    if (!request || !request->shell) {
        return request ? "" : "words\n";
    }
    return formatReply(completeLine(request->line, names), request->line, *request->shell);
}

}  // namespace velmora::velm::cli
