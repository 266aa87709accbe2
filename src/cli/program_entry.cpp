#include "cli/program_entry.hpp"

#include <stdexcept>

#include "cli/command_line.hpp"
#include "cli/help_text.hpp"
#include "output/failure_report.hpp"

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
        output::writeFailureReport(err, json, output::invalidArgumentCode, usageError.what());
        if (!json) {
            err << '\n' << generalUsage();
        }
        return std::nullopt;
    }
}

int reportCommandFailure(const std::exception& failure, const ParsedCommand& command,
                         std::ostream& err) {
    const bool json = command.outputFormat == OutputFormat::Json;
    if (dynamic_cast<const std::invalid_argument*>(&failure) != nullptr) {
        output::writeFailureReport(err, json, output::invalidArgumentCode, failure.what());
        return output::usageExitStatus;
    }
    output::writeFailureReport(err, json, output::internalErrorCode, failure.what());
    return output::internalErrorExitStatus;
}

}  // namespace velmora::velm::cli
