#include <optional>
#include <stdexcept>
#include <string>

#include "application/cli_application.hpp"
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
    const application::ParsedCommand& command, bool requireWorkspace) const {
    std::optional<std::int64_t> timeout;
    if (command.timeout) {
        timeout = command.timeout->count();
    }
    config::ResolvedClientConfig resolved = dependencies_.profileService.resolveClientConfig(
        optionText(command, "profile"), optionText(command, "server"), std::nullopt, timeout);

    if (const auto workspaceSelector = command.option("workspace")) {
        if (!resolved.config.accessToken()) {
            throw std::invalid_argument(kNotAuthenticated);
        }
        const auto gateway = acquireGateway(resolved.config.withWorkspaceId(std::nullopt));
        const records::Workspace workspace =
            selectOne(gateway->listWorkspaces().value, *workspaceSelector, "workspace");
        resolved.config = resolved.config.withWorkspaceId(workspace.id);
    }
    if (requireWorkspace && !resolved.config.workspaceId()) {
        throw std::invalid_argument(
            "no active workspace; run 'velm workspace use <id|slug>' or pass --workspace");
    }
    return resolved;
}

std::unique_ptr<port::VelmoraGateway> CliApplication::acquireGateway(
    const config::ClientConfig& config) const {
    std::unique_ptr<port::VelmoraGateway> gateway = dependencies_.gatewayFactory(config);
    if (!gateway) {
        throw std::runtime_error("Velmora gateway factory returned no gateway");
    }
    return gateway;
}

OpenedSession CliApplication::openSession(SessionNeed need,
                                          const application::ParsedCommand& command) const {
    OpenedSession opened;
    if (need == SessionNeed::None) {
        return opened;
    }
    const bool requireWorkspace =
        need == SessionNeed::SignedInWithWorkspace ||
        (need == SessionNeed::SignedInWithWorkspaceUnlessResource && !command.option("resource"));
    opened.settings = resolveSession(command, requireWorkspace);
    if (need == SessionNeed::Configured) {
        return opened;
    }
    const config::ClientConfig& config = opened.settings->config;
    requireAccessToken(config);
    opened.gateway = acquireGateway(need == SessionNeed::SignedInOutsideWorkspace
                                        ? config.withWorkspaceId(std::nullopt)
                                        : config);
    return opened;
}

}  // namespace velmora::velm::application
