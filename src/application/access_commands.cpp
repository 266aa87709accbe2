#include "application/access_commands.hpp"

#include <stdexcept>

#include "application/authorization_definitions.hpp"
#include "application/authorization_session.hpp"
#include "application/prompts.hpp"
#include "output/access_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

/// The status of a decision that was denied: the same as a refused request.
constexpr int kDeniedStatus = 4;

int showCapabilities(const cli::ParsedCommand& command, AuthorizationContext& context) {
    TypedId resource;
    if (const auto given = command.option("resource")) {
        resource = parseTypedId(*given, "resource");
    } else {
        // The session insisted on a workspace when no resource was given.
        resource = {"WORKSPACE", context.session.config.workspaceId().value()};
    }
    const auto capabilities = context.gateway->getCapabilities(resource.type, resource.id);
    output::renderCapabilities(context.writer, capabilities.value, capabilities.rawJson);
    return 0;
}

int showDecision(const cli::ParsedCommand& command, AuthorizationContext& context) {
    const std::string permission(requiredOption(command, "permission"));
    const TypedId resource = parseTypedId(requiredOption(command, "resource"), "resource");
    const auto decision =
        context.gateway->getAuthorizationDecision(permission, resource.type, resource.id);
    output::renderAuthorizationDecision(context.writer, decision.value, decision.rawJson);
    return decision.value.allowed ? 0 : kDeniedStatus;
}

}  // namespace

int runAccessCommand(CliApplication& application, const cli::ParsedCommand& command,
                     const CommandStreams& streams) {
    const bool requireWorkspace =
        command.id == CommandId::AccessCapabilities && !command.option("resource");
    AuthorizationContext context =
        openAuthorizationContext(application, command, streams, requireWorkspace);
    switch (command.id) {
        case CommandId::AccessCatalog: {
            const auto catalog = context.gateway->getAuthorizationCatalog();
            output::renderAuthorizationCatalog(context.writer, catalog.value, catalog.rawJson);
            return 0;
        }
        case CommandId::AccessCapabilities:
            return showCapabilities(command, context);
        case CommandId::AccessDecision:
            return showDecision(command, context);
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
