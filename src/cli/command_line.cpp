#include "cli/command_line.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/command_lookup.hpp"

namespace velmora::velm::cli {
namespace {

using OptionValues = std::map<std::string, std::string, std::less<>>;
using FlagSet = std::set<std::string, std::less<>>;

/// The arguments sorted into positional words, option values and flags, before the command is
/// known.
struct SplitArguments {
    std::vector<std::string_view> words;
    OptionValues optionValues;
    /// Every value of the options some command lets a user repeat.
    std::map<std::string, std::vector<std::string>, std::less<>> repeatedValues;
    FlagSet flags;
};

[[noreturn]] void failUsage(const std::string& message) {
    throw std::invalid_argument(message);
}

[[noreturn]] void failOption(std::string_view name, std::string_view problem) {
    failUsage("--" + std::string(name) + std::string(problem));
}

// "--" alone is a positional word: there is no end-of-options marker.
bool isOptionToken(std::string_view argument) {
    return argument.size() > 2 && argument.starts_with("--");
}

void addFlag(FlagSet& flags, std::string_view name) {
    if (!flags.emplace(name).second) {
        failOption(name, " can only be provided once");
    }
}

// An option some command repeats keeps every value until the command is known; whether this
// one may repeat it is checked with the command's other options.
void addOptionValue(SplitArguments& split, std::string_view name, std::string_view value) {
    const bool added = split.optionValues.emplace(std::string(name), std::string(value)).second;
    if (isRepeatableOptionName(name)) {
        split.repeatedValues[std::string(name)].emplace_back(value);
    } else if (!added) {
        failOption(name, " can only be provided once");
    }
}

SplitArguments splitArguments(std::span<const std::string_view> arguments) {
    SplitArguments split;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (argument == "-h") {
            addFlag(split.flags, "help");
            continue;
        }
        if (!isOptionToken(argument)) {
            split.words.push_back(argument);
            continue;
        }
        const std::string_view body = argument.substr(2);
        const std::size_t separator = body.find_first_of("=:");
        std::string_view name = body.substr(0, separator);
        if (name == "pwdstdin") {
            name = "password-stdin";
        }
        if (separator != std::string_view::npos) {
            const std::string_view value = body.substr(separator + 1);
            if (value.empty()) {
                failOption(name, " requires a value");
            }
            addOptionValue(split, name, value);
        } else if (isFlagName(name)) {
            addFlag(split.flags, name);
        } else {
            const bool hasValue = index + 1 < arguments.size() && !arguments[index + 1].empty() &&
                                  !isOptionToken(arguments[index + 1]);
            if (!hasValue) {
                failOption(name, " requires a value");
            }
            addOptionValue(split, name, arguments[++index]);
        }
    }
    return split;
}

ParsedCommand parseHelpRequest(std::span<const std::string_view> words) {
    std::span<const std::string_view> topic = words;
    if (!topic.empty() && topic.front() == "help") {
        topic = topic.subspan(1);
    } else if (const CommandSpec* entry = findLongestPrefix(topic)) {
        topic = topic.first(entry->path.size());
    }
    if (!topic.empty() && !hasPathStartingWith(topic)) {
        failUsage("unknown help topic: " + joinWords(topic));
    }
    ParsedCommand help;
    help.operands.assign(topic.begin(), topic.end());
    return help;
}

void validateOptions(const CommandSpec& entry, const SplitArguments& split) {
    for (const auto& [name, value] : split.optionValues) {
        if (!globalOptions.valueOptions.contains(name) && !entry.valueOptions.contains(name)) {
            failOption(name, " is not valid for this command");
        }
    }
    for (const auto& [name, values] : split.repeatedValues) {
        if (values.size() > 1 && !entry.repeatableOptions.contains(name)) {
            failOption(name, " can only be provided once");
        }
    }
    for (const std::string& name : split.flags) {
        if (!globalOptions.flags.contains(name) && !entry.flags.contains(name)) {
            failOption(name, " is not valid for this command");
        }
    }
    for (std::string_view name : entry.requiredOptions) {
        if (!split.optionValues.contains(name)) {
            failOption(name, " is required");
        }
    }
    const auto given = [&](std::string_view name) { return split.optionValues.contains(name); };
    if (entry.requiresAnyOption &&
        std::none_of(entry.valueOptions.begin(), entry.valueOptions.end(), given)) {
        failUsage("at least one command option is required");
    }
}

OutputFormat parseOutputFormat(std::string_view value) {
    if (value == "json") {
        return OutputFormat::Json;
    }
    if (value == "table") {
        return OutputFormat::Table;
    }
    failUsage("--output must be table or json");
}

std::chrono::seconds parseTimeout(std::string_view value) {
    constexpr std::int64_t minimum = 1;
    constexpr std::int64_t maximum = 300;
    const auto fail = [] { failUsage("--timeout must be between 1 and 300 seconds"); };
    // A leading "-" is well-formed but always out of range, as is anything above the maximum, so
    // stopping at the maximum also keeps arbitrarily long digit strings from overflowing.
    if (value.empty() || value.front() == '-') {
        fail();
    }
    std::int64_t seconds = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9') {
            fail();
        }
        seconds = seconds * 10 + (digit - '0');
        if (seconds > maximum) {
            fail();
        }
    }
    if (seconds < minimum) {
        fail();
    }
    return std::chrono::seconds(seconds);
}

}  // namespace

ParsedCommand parseCommandLine(std::span<const std::string_view> arguments) {
    if (arguments.size() == 1 && arguments.front() == "--version") {
        ParsedCommand version;
        version.id = CommandId::Version;
        return version;
    }

    SplitArguments split = splitArguments(arguments);
    if (split.flags.contains("help") || (!split.words.empty() && split.words.front() == "help")) {
        return parseHelpRequest(split.words);
    }
    if (split.words.empty()) {
        return ParsedCommand{};
    }

    const CommandSpec* entry = findLongestPrefix(split.words);
    if (entry == nullptr) {
        failUsage("unknown command: " + joinWords(split.words));
    }
    const auto operands =
        std::span<const std::string_view>(split.words).subspan(entry->path.size());
    if (operands.size() != entry->operands.size()) {
        failUsage("incorrect number of operands for " + joinWords(entry->path.view()));
    }
    validateOptions(*entry, split);

    ParsedCommand parsed;
    parsed.id = entry->id;
    parsed.operands.assign(operands.begin(), operands.end());
    if (const auto output = split.optionValues.find("output"); output != split.optionValues.end()) {
        parsed.outputFormat = parseOutputFormat(output->second);
    }
    if (const auto timeout = split.optionValues.find("timeout");
        timeout != split.optionValues.end()) {
        parsed.timeout = parseTimeout(timeout->second);
    }
    // --jq filters the JSON form; the identifiers of --quiet and a table have none to filter.
    if (split.optionValues.contains("jq")) {
        if (split.flags.contains("quiet")) {
            failUsage("--jq cannot be combined with --quiet");
        }
        if (split.optionValues.contains("output") && parsed.outputFormat == OutputFormat::Table) {
            failUsage("--jq cannot be combined with --output table");
        }
    }
    parsed.optionValues = std::move(split.optionValues);
    for (auto& [name, values] : split.repeatedValues) {
        if (entry->repeatableOptions.contains(name)) {
            parsed.repeatedValues.emplace(name, std::move(values));
        }
    }
    parsed.flags = std::move(split.flags);
    return parsed;
}

}  // namespace velmora::velm::cli
