#include "application/grant_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "application/authorization_definitions.hpp"
#include "application/authorization_selection.hpp"
#include "application/authorization_session.hpp"
#include "application/prompts.hpp"
#include "output/access_renderers.hpp"
#include "output/grant_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

struct GrantRequest {
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    AuthorizationContext& context;
    std::string organizationId;

    port::VelmoraGateway& gateway() const { return *context.gateway; }
};

/// The draft from --file, checked against the catalogue, with its role selector replaced by
/// the role's identifier.
port::GrantDraft checkedDraftFromFile(const GrantRequest& request) {
    port::GrantDraft draft = grantDraftFromJson(
        readAuthorizationDefinition(requiredOption(request.command, "file"), request.streams.in));
    checkGrantDraft(draft, request.gateway().getAuthorizationCatalog().value);
    draft.roleId = resolveRole(request.gateway(), request.organizationId, draft.roleId).id;
    return draft;
}

void printGrant(const GrantRequest& request, const port::ApiResult<port::Grant>& grant) {
    output::renderGrant(request.context.writer, grant.value, grant.rawJson);
}

int listGrants(const GrantRequest& request) {
    TypedId scope;
    if (const auto given = request.command.option("scope")) {
        scope = parseTypedId(*given, "scope");
    }
    const auto grants = request.gateway().listGrants(request.organizationId, scope.type, scope.id);
    output::renderGrants(request.context.writer, grants.value, grants.rawJson);
    return 0;
}

int updateGrant(const GrantRequest& request) {
    const port::Grant current =
        findGrant(request.gateway(), request.organizationId, request.command.operand(0));
    port::GrantDraft draft = checkedDraftFromFile(request);
    if (!draft.expectedRevision) {
        draft.expectedRevision = current.revision;
    }
    printGrant(request, request.gateway().updateGrant(request.organizationId, current.id, draft));
    return 0;
}

int revokeGrant(const GrantRequest& request) {
    const port::Grant grant =
        findGrant(request.gateway(), request.organizationId, request.command.operand(0));
    const std::string question = "Revoke grant " + grant.id + " for " + grant.principalType + ":" +
                                 grant.principalId + " at " + grant.scopeType + ":" +
                                 grant.scopeId + "?";
    if (!confirmDestructive(request.command, request.streams.in, request.streams.err, question)) {
        request.context.writer.writeLine("Grant revocation cancelled");
        return 0;
    }
    request.gateway().revokeGrant(request.organizationId, grant.id);
    const auto remaining = request.gateway().getEffectivePermissions(
        request.organizationId, grant.principalType, grant.principalId, grant.scopeType,
        grant.scopeId);
    nlohmann::json codes = nlohmann::json::array();
    for (const port::AuthorizationDecision& decision : remaining.value.permissions) {
        codes.push_back(decision.permission);
    }
    request.context.writer.writeOutcome(
        {{"id", grant.id}, {"remainingEffectivePermissions", codes}, {"revoked", true}},
        "Revoked grant " + grant.id + "; " + std::to_string(codes.size()) +
            " effective permission(s) remain at this scope");
    return 0;
}

int showEffective(const GrantRequest& request) {
    const TypedId principal =
        parseTypedId(requiredOption(request.command, "principal"), "principal");
    const TypedId resource = parseTypedId(requiredOption(request.command, "resource"), "resource");
    const auto effective = request.gateway().getEffectivePermissions(
        request.organizationId, principal.type, principal.id, resource.type, resource.id);
    output::renderEffectivePermissions(request.context.writer, effective.value, effective.rawJson);
    return 0;
}

}  // namespace

int runGrantCommand(CliApplication& application, const cli::ParsedCommand& command,
                    const CommandStreams& streams) {
    AuthorizationContext context = openAuthorizationContext(application, command, streams, false);
    const GrantRequest request{command, streams, context,
                               authorizationOrganizationId(context, command)};
    switch (command.id) {
        case CommandId::GrantList:
            return listGrants(request);
        case CommandId::GrantCreate:
            printGrant(request, request.gateway().createGrant(request.organizationId,
                                                              checkedDraftFromFile(request)));
            return 0;
        case CommandId::GrantUpdate:
            return updateGrant(request);
        case CommandId::GrantRevoke:
            return revokeGrant(request);
        case CommandId::GrantEffective:
            return showEffective(request);
        case CommandId::GrantPrincipals: {
            const std::string query(command.option("query").value_or(""));
            const auto principals =
                request.gateway().searchPrincipals(request.organizationId, query);
            output::renderPrincipals(context.writer, principals.value, principals.rawJson);
            return 0;
        }
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
