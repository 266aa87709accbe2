#include "application/cli_application.hpp"

#include <stdexcept>

#include "application/command_catalogue.hpp"
#include "application/command_context.hpp"

namespace velmora::velm::application {
namespace {

/// JSON wins over --quiet, which wins over tables; the writer applies that order.
output::OutputMode outputModeOf(const ParsedCommand& command) {
    const auto format = command.outputFormat == OutputFormat::Json ? output::OutputFormat::Json
                                                                   : output::OutputFormat::Table;
    return {format, command.hasFlag("quiet")};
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
    const OpenedSession opened = openSession(spec.session, command, err);
    const CommandStreams streams{in, out, err};
    const output::OutputWriter writer(outputModeOf(command), out);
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
