#include "application/prompts.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace velmora::velm::application {

std::string promptLine(std::istream& in, std::ostream& err, std::string_view prompt) {
    err << prompt << std::flush;
    std::string line;
    if (!std::getline(in, line)) {
        throw std::runtime_error("cannot read command input");
    }
    return line;
}

bool askYesNo(std::istream& in, std::ostream& err, std::string_view prompt) {
    std::string question(prompt);
    question += " [y/N] ";
    const std::string answer = promptLine(in, err, question);
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

bool confirmDestructive(const application::ParsedCommand& command, std::istream& in,
                        std::ostream& err, std::string_view prompt) {
    if (command.hasFlag("yes")) {
        return true;
    }
    if (command.outputFormat == OutputFormat::Json) {
        throw std::invalid_argument(
            "--yes is required for destructive commands with --output json");
    }
    return askYesNo(in, err, prompt);
}

std::string optionOrPrompt(const application::ParsedCommand& command, std::string_view optionName,
                           std::istream& in, std::ostream& err, std::string_view prompt) {
    if (const auto value = command.option(optionName)) {
        return std::string(*value);
    }
    return promptLine(in, err, prompt);
}

std::string_view requiredOption(const application::ParsedCommand& command,
                                std::string_view optionName) {
    const auto value = command.option(optionName);
    if (!value) {
        throw std::logic_error("validated command is missing --" + std::string(optionName));
    }
    return *value;
}

std::string parseEnumOption(std::string_view value, std::span<const std::string_view> allowed,
                            std::string_view optionName) {
    std::string normalized(value);
    for (char& c : normalized) {
        if (c == '-') {
            c = '_';
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (std::find(allowed.begin(), allowed.end(), normalized) != allowed.end()) {
        return normalized;
    }
    throw std::invalid_argument("--" + std::string(optionName) +
                                " has an invalid value: " + std::string(value));
}

bool parseBoolOption(std::string_view value, std::string_view optionName) {
    if (value == "true") {
        return true;
    }
    if (value == "false") {
        return false;
    }
    throw std::invalid_argument("--" + std::string(optionName) + " must be true or false");
}

std::string readRemainingInput(std::istream& in) {
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

}  // namespace velmora::velm::application
