#include "application/cli_application.hpp"

#include <optional>
#include <stdexcept>
#include <string>

#include "application/command_catalogue.hpp"
#include "application/command_context.hpp"
#include "application/port/json_filter.hpp"
#include "application/port/workspace_gateway.hpp"
#include "application/selection.hpp"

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

constexpr char kNotAuthenticated[] = "not authenticated; run 'velm auth login'";

void requireAccessToken(const config::ClientConfig& config) {
    if (!config.accessToken()) {
        throw std::invalid_argument(kNotAuthenticated);
    }
}

std::optional<std::string> optionText(const application::ParsedCommand& command,
                                      std::string_view name) {
    if (const auto value = command.option(name)) {
        return std::string(*value);
    }
    return std::nullopt;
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

config::ResolvedClientConfig CliApplication::resolveClientConfig(
    const application::ParsedCommand& command, bool requireWorkspace, std::ostream& diagnostics,
    KeyringLookup keyringLookup) const {
    std::optional<std::int64_t> timeout;
    if (command.timeout) {
        timeout = command.timeout->count();
    }
    const auto workspaceSelector = command.option("workspace");
    config::ResolvedClientConfig resolved = dependencies_.profileService.resolveClientConfig(
        optionText(command, "profile"), optionText(command, "server"), std::nullopt, timeout,
        workspaceSelector ? KeyringLookup::Fetch : keyringLookup);

    if (workspaceSelector) {
        if (!resolved.config.accessToken()) {
            throw std::invalid_argument(kNotAuthenticated);
        }
        const auto gateway =
            openGateway(dependencies_, resolved.config.withWorkspaceId(std::nullopt), diagnostics);
        const records::Workspace workspace = selectOne(gateway->workspaces().listWorkspaces().value,
                                                       *workspaceSelector, "workspace");
        resolved.config = resolved.config.withWorkspaceId(workspace.id);
    }
    if (requireWorkspace && !resolved.config.workspaceId()) {
        throw std::invalid_argument(
            "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");
    }
    return resolved;
}

OpenedSession CliApplication::openSession(SessionNeed need,
                                          const application::ParsedCommand& command,
                                          std::ostream& diagnostics) const {
    OpenedSession opened;
    if (need == SessionNeed::None) {
        return opened;
    }
    const bool requireWorkspace =
        need == SessionNeed::SignedInWithWorkspace ||
        (need == SessionNeed::SignedInWithWorkspaceUnlessResource && !command.option("resource"));
    // Sign-in, sign-out and the service probe never send the stored token, so they leave a
    // token in the keyring where it is.
    opened.resolvedConfig = resolveClientConfig(
        command, requireWorkspace, diagnostics,
        need == SessionNeed::Configured ? KeyringLookup::Skip : KeyringLookup::Fetch);
    if (need == SessionNeed::Configured || need == SessionNeed::ConfiguredWithToken) {
        return opened;
    }
    const config::ClientConfig& config = opened.resolvedConfig->config;
    requireAccessToken(config);
    opened.gateway = openGateway(dependencies_,
                                 need == SessionNeed::SignedInOutsideWorkspace
                                     ? config.withWorkspaceId(std::nullopt)
                                     : config,
                                 diagnostics);
    return opened;
}

}  // namespace velmora::velm::application
