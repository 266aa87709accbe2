#include "cli/program_entry.hpp"

#include <stdexcept>

#include "application/failure_reporting.hpp"
#include "cli/command_line.hpp"
#include "cli/help_text.hpp"

namespace velmora::velm::cli {

bool prescanJsonReports(std::span<const std::string_view> arguments) {
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "--output" && arguments[index + 1] == "json") {
            return true;
        }
    }
    return false;
}

std::optional<ParsedCommand> parseOrReport(std::span<const std::string_view> arguments,
                                           std::ostream& err) {
    try {
        return parseCommandLine(arguments);
    } catch (const std::invalid_argument& usageError) {
        const bool json = prescanJsonReports(arguments);
        application::reportUsageError(err, json, usageError.what());
        if (!json) {
            err << '\n' << generalUsage();
        }
        return std::nullopt;
    }
}

int reportCommandFailure(const std::exception& failure, const ParsedCommand& command,
                         std::ostream& err) {
    return application::reportEscapedFailure(failure, command.outputFormat == OutputFormat::Json,
                                             err);
}

}  // namespace velmora::velm::cli
