#include "application/access_commands.hpp"

#include "application/authorization_definitions.hpp"
#include "application/port/access_gateway.hpp"
#include "application/prompts.hpp"
#include "output/access_renderers.hpp"

namespace velmora::velm::application {
namespace {

/// The status of a decision that was denied: the same as a refused request.
constexpr int kDeniedStatus = 4;

}  // namespace

int accessCatalog(const CommandContext& context) {
    const auto catalog = context.gateway().access().getAuthorizationCatalog();
    output::renderAuthorizationCatalog(context.writer, catalog.value, catalog.rawJson);
    return 0;
}

int accessCapabilities(const CommandContext& context) {
    TypedId resource;
    if (const auto given = context.command.option("resource")) {
        resource = parseTypedId(*given, "resource");
    } else {
        // The session insisted on a workspace when no resource was given.
        resource = {"WORKSPACE", context.resolvedConfig().config.workspaceId().value()};
    }
    const auto capabilities =
        context.gateway().access().getCapabilities(resource.type, resource.id);
    output::renderCapabilities(context.writer, capabilities.value, capabilities.rawJson);
    return 0;
}

int accessDecision(const CommandContext& context) {
    const std::string permission(requiredOption(context.command, "permission"));
    const TypedId resource = parseTypedId(requiredOption(context.command, "resource"), "resource");
    const auto decision =
        context.gateway().access().getAuthorizationDecision(permission, resource.type, resource.id);
    output::renderAuthorizationDecision(context.writer, decision.value, decision.rawJson);
    return decision.value.allowed ? 0 : kDeniedStatus;
}

}  // namespace velmora::velm::application
