#include "application/cli_application.hpp"

#include <stdexcept>

#include "application/command_catalogue.hpp"
#include "application/command_context.hpp"
#include "application/port/json_filter.hpp"

namespace velmora::velm::application {
namespace {

/// JSON wins over --quiet, which wins over tables; the writer applies that order. --jq filters
/// the JSON form, whatever --output says (the parser refuses "table" beside it).
output::OutputMode outputModeOf(const ParsedCommand& command) {
    const bool json = command.outputFormat == OutputFormat::Json || command.option("jq");
    return {json ? output::OutputFormat::Json : output::OutputFormat::Table,
            command.hasFlag("quiet")};
}

/// The --jq filter, compiled before anything is sent so that a bad expression costs no request.
std::unique_ptr<port::JsonFilter> jsonFilterOf(const ApplicationDependencies& dependencies,
                                               const ParsedCommand& command) {
    const auto expression = command.option("jq");
    if (!expression) {
        return nullptr;
    }
    if (!dependencies.jsonFilterCompiler) {
        throw std::logic_error("no JSON filter compiler was provided");
    }
    return dependencies.jsonFilterCompiler(*expression);
}

}  // namespace

CliApplication::CliApplication(ApplicationDependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    if (!dependencies_.transportFactory || !dependencies_.gatewayFactory ||
        !dependencies_.passwordReader || !dependencies_.sleeper) {
        throw std::invalid_argument("Velm application dependencies are required");
    }
}

int CliApplication::run(const application::ParsedCommand& command, std::istream& in,
                        std::ostream& out, std::ostream& err) {
    const CommandSpec& spec = commandSpecOf(command.id);
    if (spec.run == nullptr) {
        throw std::logic_error("the front end answers this Velm command");
    }
    if (spec.checkOptions != nullptr) {
        spec.checkOptions(command);
    }
    const std::unique_ptr<port::JsonFilter> filter = jsonFilterOf(dependencies_, command);
    const OpenedSession opened = openSession(spec.session, command, err);
    const CommandStreams streams{in, out, err};
    output::OutputWriter::JsonSink sink;
    if (filter) {
        sink = [&filter, &out](std::string_view document) { filter->run(document, out); };
    }
    const output::OutputWriter writer(outputModeOf(command), out, std::move(sink));
    return spec.run(CommandContext{dependencies_, command, streams, writer, opened});
}

std::unique_ptr<port::VelmoraGateway> CommandContext::openGateway(
    const config::ClientConfig& config) const {
    return application::openGateway(dependencies, config, streams.err);
}

std::chrono::steady_clock::time_point CommandContext::now() const {
    return currentTime(dependencies);
}

const config::ResolvedClientConfig& CommandContext::session() const {
    if (!opened.settings) {
        throw std::logic_error("command declared no session");
    }
    return *opened.settings;
}

port::VelmoraGateway& CommandContext::gateway() const {
    if (!opened.gateway) {
        throw std::logic_error("command declared no signed-in session");
    }
    return *opened.gateway;
}

}  // namespace velmora::velm::application
