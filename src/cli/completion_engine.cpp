#include "cli/completion_engine.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <span>
#include <string_view>

#include "application/option_values.hpp"
#include "cli/command_lookup.hpp"
#include "cli/help_text.hpp"

namespace velmora::velm::cli {
namespace {

using application::kindOf;

/// What the words before the cursor leave open at the cursor.
struct Position {
    enum class Expects : std::uint8_t { CommandWord, Operand, OptionName, OptionValue, Nothing };
    Expects expects = Expects::Nothing;
    /// The command the positional words name, when they name one.
    const CommandSpec* entry = nullptr;
    /// The command words so far, for CommandWord.
    std::vector<std::string_view> pathSoFar;
    CandidateKind kind = CandidateKind::Text;
    /// Put before each value: "--output=" when the value is typed inside the option's word.
    std::string valuePrefix;
    std::set<std::string, std::less<>> given;
    NameScope scope;
};

bool isOptionToken(std::string_view word) {
    return word.size() > 2 && word.starts_with("--");
}

CandidateKind optionKind(const CommandSpec* entry, std::string_view name) {
    if (globalOptions.valueOptions.contains(name)) {
        return kindOf(globalOptions.optionKinds, name);
    }
    if (entry != nullptr) {
        return kindOf(entry->optionKinds, name);
    }
    // Before the command is known an option name still says what it takes: the same name
    // takes the same kind of value wherever it occurs.
    for (const CommandSpec& row : commandCatalogue) {
        if (row.valueOptions.contains(name)) {
            return kindOf(row.optionKinds, name);
        }
    }
    return CandidateKind::Text;
}

Position locate(const TypedLine& line) {
    Position at;
    std::vector<std::string_view> positional;
    std::map<std::string, std::string, std::less<>> values;
    std::optional<std::string> pendingOption;
    for (std::size_t i = 0; i < line.before.size(); ++i) {
        const std::string_view word = line.before[i];
        if (word == "-h") {
            at.given.insert("help");
            continue;
        }
        if (!isOptionToken(word)) {
            positional.push_back(word);
            continue;
        }
        const std::string_view body = word.substr(2);
        const std::size_t separator = body.find_first_of("=:");
        std::string name(body.substr(0, separator));
        if (name == "pwdstdin") {
            name = "password-stdin";
        }
        at.given.insert(name);
        if (separator != std::string_view::npos) {
            values[name] = std::string(body.substr(separator + 1));
        } else if (!isFlagName(name)) {
            if (i + 1 == line.before.size()) {
                pendingOption = name;
            } else if (!line.before[i + 1].empty() && !isOptionToken(line.before[i + 1])) {
                values[name] = line.before[++i];
            }
        }
    }
    const auto valueOf = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
    at.scope = {valueOf("profile"), valueOf("workspace"), valueOf("organization")};

    const bool helpTopic = !positional.empty() && positional.front() == "help";
    at.entry = helpTopic ? nullptr : findLongestPrefix(positional);
    const std::string_view current = line.current;
    if (pendingOption) {
        at.expects = Position::Expects::OptionValue;
        at.kind = optionKind(at.entry, *pendingOption);
        at.given.erase(*pendingOption);
        return at;
    }
    if (current.starts_with("-")) {
        const std::size_t separator = current.find_first_of("=:");
        if (current.starts_with("--") && separator != std::string_view::npos) {
            at.expects = Position::Expects::OptionValue;
            at.kind = optionKind(at.entry, current.substr(2, separator - 2));
            at.valuePrefix = std::string(current.substr(0, separator + 1));
        } else {
            at.expects = Position::Expects::OptionName;
        }
        return at;
    }
    if (helpTopic) {
        at.expects = Position::Expects::CommandWord;
        at.pathSoFar.assign(positional.begin() + 1, positional.end());
        return at;
    }
    if (at.entry == nullptr) {
        at.expects = Position::Expects::CommandWord;
        at.pathSoFar = positional;
        return at;
    }
    const std::size_t operand = positional.size() - at.entry->path.size();
    if (operand < at.entry->operands.size()) {
        at.expects = Position::Expects::Operand;
        at.kind = at.entry->operandKinds[operand];
    } else {
        at.expects = Position::Expects::OptionName;
    }
    return at;
}

std::string commandValue(std::string_view enumerated) {
    std::string value(enumerated);
    for (char& c : value) {
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return value;
}

template <std::size_t Size>
std::vector<CompletionCandidate> enumerated(const std::array<std::string_view, Size>& values) {
    std::vector<CompletionCandidate> candidates;
    for (std::string_view value : values) {
        candidates.push_back({commandValue(value), ""});
    }
    return candidates;
}

std::vector<CompletionCandidate> fixed(std::initializer_list<std::string_view> values) {
    std::vector<CompletionCandidate> candidates;
    for (std::string_view value : values) {
        candidates.push_back({std::string(value), ""});
    }
    return candidates;
}

std::vector<CompletionCandidate> valuesOf(CandidateKind kind, const NameScope& scope,
                                          const NameSource& names) {
    switch (kind) {
        case CandidateKind::Text:
        case CandidateKind::File:
            return {};
        case CandidateKind::Shell:
            return fixed({"bash", "fish", "powershell", "zsh"});
        case CandidateKind::OutputFormat:
            return fixed({"json", "table"});
        case CandidateKind::Boolean:
            return fixed({"false", "true"});
        case CandidateKind::HttpMethod:
            return fixed({"DELETE", "GET", "HEAD", "PATCH", "POST", "PUT"});
        case CandidateKind::TargetKind:
            return enumerated(application::kTargetKinds);
        case CandidateKind::UpdateStrategy:
            return enumerated(application::kUpdateStrategies);
        case CandidateKind::RegistryVisibility:
            return enumerated(application::kRegistryVisibilities);
        case CandidateKind::QuotaPolicy:
            return enumerated(application::kQuotaPolicies);
        case CandidateKind::RegistryPermission:
            return enumerated(application::kRegistryPermissions);
        default:
            return names ? names(kind, scope) : std::vector<CompletionCandidate>{};
    }
}

std::vector<CompletionCandidate> commandWords(std::span<const std::string_view> pathSoFar) {
    std::set<std::string_view> next;
    for (const CommandSpec& entry : commandCatalogue) {
        const auto path = entry.path.view();
        if (path.size() > pathSoFar.size() && application::startsWith(path, pathSoFar)) {
            next.insert(path[pathSoFar.size()]);
        }
    }
    std::vector<CompletionCandidate> candidates;
    std::vector<std::string_view> candidate(pathSoFar.begin(), pathSoFar.end());
    candidate.emplace_back();
    for (std::string_view word : next) {
        candidate.back() = word;
        const CommandSpec* entry = findExact(candidate);
        candidates.push_back(
            {std::string(word),
             entry != nullptr ? usageLine(*entry) : "velm " + joinWords(candidate) + " <command>"});
    }
    return candidates;
}

std::vector<CompletionCandidate> optionNames(const Position& at) {
    std::set<std::string, std::less<>> names;
    const auto offer = [&](const auto& options, bool repeatable) {
        for (std::string_view name : options) {
            if (!at.given.contains(name) ||
                (repeatable && at.entry->repeatableOptions.contains(name))) {
                names.insert("--" + std::string(name));
            }
        }
    };
    if (at.entry != nullptr) {
        offer(at.entry->valueOptions, true);
        offer(at.entry->flags, false);
    }
    offer(globalOptions.valueOptions, false);
    offer(globalOptions.flags, false);
    if (!at.given.contains("help")) {
        names.insert("--help");
    }
    std::vector<CompletionCandidate> candidates;
    for (const std::string& name : names) {
        candidates.push_back({name, ""});
    }
    return candidates;
}

}  // namespace

bool isServiceKind(CandidateKind kind) {
    return kind >= CandidateKind::Workspace;
}

CompletionSlot slotAt(const TypedLine& line) {
    const Position at = locate(line);
    CompletionSlot slot;
    if (at.expects == Position::Expects::Operand || at.expects == Position::Expects::OptionValue) {
        slot.kind = at.kind;
    }
    slot.scope = at.scope;
    return slot;
}

CompletionAnswer completeLine(const TypedLine& line, const NameSource& names) {
    const Position at = locate(line);
    CompletionAnswer answer;
    std::vector<CompletionCandidate> all;
    switch (at.expects) {
        case Position::Expects::CommandWord:
            all = commandWords(at.pathSoFar);
            break;
        case Position::Expects::OptionName:
            all = optionNames(at);
            break;
        case Position::Expects::Operand:
        case Position::Expects::OptionValue:
            answer.files = at.kind == CandidateKind::File;
            all = valuesOf(at.kind, at.scope, names);
            for (CompletionCandidate& candidate : all) {
                candidate.value.insert(0, at.valuePrefix);
            }
            break;
        case Position::Expects::Nothing:
            break;
    }
    for (CompletionCandidate& candidate : all) {
        if (candidate.value.starts_with(line.current)) {
            answer.candidates.push_back(std::move(candidate));
        }
    }
    return answer;
}

}  // namespace velmora::velm::cli
