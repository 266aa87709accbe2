#include "cli/help_text.hpp"

#include <algorithm>
#include <set>
#include <vector>

namespace velmora::velm::cli {
namespace {

std::string globalOptionsBlock() {
    std::string block = "\nGlobal options:\n";
    for (const GlobalOptionHelp& option : globalOptionHelp) {
        // The descriptions of the flag lines start one column further right; the layout is part
        // of the program's output and is kept as it is.
        const std::size_t column = option.takesValue ? 23 : 24;
        block += "  " + std::string(option.synopsis);
        block.append(column - option.synopsis.size(), ' ');
        block += std::string(option.description) + "\n";
    }
    return block;
}

constexpr std::string_view groupFooter =
    "\nRun 'velm <command> --help' for command-specific usage.\n";

bool startsWith(Words words, Words prefix) {
    return prefix.size() <= words.size() && std::equal(prefix.begin(), prefix.end(), words.begin());
}

std::string groupHelp(Words topic) {
    std::set<std::string_view> nextWords;
    for (const CommandSpec& entry : commandCatalogue) {
        const Words path = entry.path.view();
        if (path.size() > topic.size() && startsWith(path, topic)) {
            nextWords.insert(path[topic.size()]);
        }
    }

    std::string text = "Usage:\n  velm";
    if (!topic.empty()) {
        text += ' ';
        text += joinWords(topic);
    }
    text += " <command> [options]\n\nCommands:\n";

    std::vector<std::string_view> candidate(topic.begin(), topic.end());
    candidate.emplace_back();
    for (std::string_view next : nextWords) {
        candidate.back() = next;
        if (const CommandSpec* entry = findExact(candidate)) {
            text += "  " + usageLine(*entry) + "\n";
        } else {
            text += "  velm " + joinWords(candidate) + " <command>\n";
        }
    }
    text += globalOptionsBlock();
    text += groupFooter;
    return text;
}

}  // namespace

std::string usageLine(const CommandSpec& entry) {
    std::string line = "velm " + joinWords(entry.path.view());
    for (std::string_view operand : entry.operands) {
        line += " <" + std::string(operand) + ">";
    }
    for (std::string_view option : entry.valueOptions) {
        if (entry.requiredOptions.contains(option)) {
            line += " --" + std::string(option) + " <value>";
        } else {
            line += " [--" + std::string(option) + " <value>]";
        }
    }
    for (std::string_view flag : entry.flags) {
        line += " [--" + std::string(flag) + "]";
    }
    return line;
}

std::string helpText(std::span<const std::string_view> topic) {
    const CommandSpec* entry = findExact(topic);
    if (entry == nullptr || entry->id == CommandId::Help) {
        return groupHelp(topic);
    }
    std::string text = "Usage:\n  " + usageLine(*entry) + "\n";
    if (!entry->notes.empty()) {
        text += '\n';
        for (std::string_view line : entry->notes) {
            text += "  " + std::string(line) + "\n";
        }
    }
    return text + globalOptionsBlock();
}

std::string helpText(std::span<const std::string> topic) {
    const std::vector<std::string_view> words(topic.begin(), topic.end());
    return helpText(std::span<const std::string_view>(words));
}

std::string generalUsage() {
    return helpText(std::span<const std::string_view>{});
}

}  // namespace velmora::velm::cli
