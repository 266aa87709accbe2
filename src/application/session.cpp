#include <optional>
#include <stdexcept>
#include <string>

#include "application/cli_application.hpp"
#include "application/port/workspace_gateway.hpp"
#include "application/selection.hpp"

namespace velmora::velm::application {
namespace {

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

config::ResolvedClientConfig CliApplication::resolveSession(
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

std::unique_ptr<port::VelmoraGateway> openGateway(const ApplicationDependencies& dependencies,
                                                  const config::ClientConfig& config,
                                                  std::ostream& diagnostics) {
    std::unique_ptr<port::VelmoraGateway> gateway =
        dependencies.gatewayFactory(config, diagnostics);
    if (!gateway) {
        throw std::runtime_error("Velmora gateway factory returned no gateway");
    }
    return gateway;
}

std::chrono::steady_clock::time_point currentTime(const ApplicationDependencies& dependencies) {
    return dependencies.clock ? dependencies.clock() : std::chrono::steady_clock::now();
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
    opened.settings = resolveSession(
        command, requireWorkspace, diagnostics,
        need == SessionNeed::Configured ? KeyringLookup::Skip : KeyringLookup::Fetch);
    if (need == SessionNeed::Configured || need == SessionNeed::ConfiguredWithToken) {
        return opened;
    }
    const config::ClientConfig& config = opened.settings->config;
    requireAccessToken(config);
    opened.gateway = openGateway(dependencies_,
                                 need == SessionNeed::SignedInOutsideWorkspace
                                     ? config.withWorkspaceId(std::nullopt)
                                     : config,
                                 diagnostics);
    return opened;
}

}  // namespace velmora::velm::application
