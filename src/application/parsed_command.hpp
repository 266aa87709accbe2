#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "application/command_id.hpp"

namespace velmora::velm::application {

/// The --output choice, as the command line gave it.
enum class OutputFormat : std::uint8_t { Table = 0, Json = 1 };

/// One command line after parsing and validation. Handlers read it through the three accessors.
struct ParsedCommand {
    CommandId id = CommandId::Help;
    std::vector<std::string> operands;
    /// Option name (without "--") to value; the global value options are kept here as typed.
    std::map<std::string, std::string, std::less<>> optionValues;
    /// Every value, in order, of the options the command lets a user repeat; the first of them
    /// is in `optionValues` too.
    std::map<std::string, std::vector<std::string>, std::less<>> repeatedValues;
    std::set<std::string, std::less<>> flags;
    OutputFormat outputFormat = OutputFormat::Table;
    /// Between 1 and 300 seconds when present.
    std::optional<std::chrono::seconds> timeout;

    std::string_view operand(std::size_t index) const {
        if (index >= operands.size()) {
            throw std::out_of_range("command operand index is out of range");
        }
        return operands[index];
    }

    std::optional<std::string_view> option(std::string_view name) const {
        const auto found = optionValues.find(name);
        if (found == optionValues.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    /// Every value given for the option, in order: empty when it is absent.
    std::vector<std::string_view> options(std::string_view name) const {
        if (const auto all = repeatedValues.find(name); all != repeatedValues.end()) {
            return {all->second.begin(), all->second.end()};
        }
        if (const auto one = option(name)) {
            return {*one};
        }
        return {};
    }

    bool hasFlag(std::string_view name) const { return flags.contains(name); }
};

}  // namespace velmora::velm::application
