#include "application/grant_commands.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "application/authorization_definitions.hpp"
#include "application/authorization_selection.hpp"
#include "application/confirmed_change.hpp"
#include "application/port/access_gateway.hpp"
#include "application/print_list.hpp"
#include "application/prompts.hpp"
#include "output/access_renderers.hpp"
#include "output/grant_renderers.hpp"

namespace velmora::velm::application {
namespace {

/// The draft from --file, checked against the catalogue, with its role selector replaced by
/// the role's identifier.
records::GrantDraft checkedDraftFromFile(const CommandContext& context,
                                         const std::string& organizationId) {
    records::GrantDraft draft = grantDraftFromJson(
        readAuthorizationDefinition(requiredOption(context.command, "file"), context.streams.in));
    checkGrantDraft(draft, context.gateway().access().getAuthorizationCatalog().value);
    draft.roleId = resolveRole(context.gateway().access(), organizationId, draft.roleId).id;
    return draft;
}

void printGrant(const CommandContext& context, const records::ApiResult<records::Grant>& grant) {
    output::renderGrant(context.writer, grant.value, grant.rawJson);
}

}  // namespace

int grantList(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    TypedId scope;
    if (const auto given = context.command.option("scope")) {
        scope = parseTypedId(*given, "scope");
    }
    printStreamedList(output::grantsPrinter(context.writer), [&](auto& sink) {
        return context.gateway().access().listGrants(organizationId, scope.type, scope.id, sink);
    });
    return 0;
}

int grantCreate(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    printGrant(context, context.gateway().access().createGrant(
                            organizationId, checkedDraftFromFile(context, organizationId)));
    return 0;
}

int grantUpdate(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const records::Grant current =
        findGrant(context.gateway().access(), organizationId, context.operand(0));
    records::GrantDraft draft = checkedDraftFromFile(context, organizationId);
    if (!draft.expectedRevision) {
        draft.expectedRevision = current.revision;
    }
    printGrant(context, context.gateway().access().updateGrant(organizationId, current.id, draft));
    return 0;
}

int grantRevoke(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const records::Grant grant =
        findGrant(context.gateway().access(), organizationId, context.operand(0));
    const std::string question = "Revoke grant " + grant.id + " for " + grant.principalType + ":" +
                                 grant.principalId + " at " + grant.scopeType + ":" +
                                 grant.scopeId + "?";
    return runConfirmedChange(context, question, "Grant revocation cancelled", [&] {
        context.gateway().access().revokeGrant(organizationId, grant.id);
        const auto remaining = context.gateway().access().getEffectivePermissions(
            organizationId, grant.principalType, grant.principalId, grant.scopeType, grant.scopeId);
        nlohmann::json codes = nlohmann::json::array();
        for (const records::AuthorizationDecision& decision : remaining.value.permissions) {
            codes.push_back(decision.permission);
        }
        const std::string line = "Revoked grant " + grant.id + "; " + std::to_string(codes.size()) +
                                 " effective permission(s) remain at this scope";
        return ChangeOutcome{
            {{"id", grant.id}, {"remainingEffectivePermissions", codes}, {"revoked", true}}, line};
    });
}

int grantEffective(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const TypedId principal =
        parseTypedId(requiredOption(context.command, "principal"), "principal");
    const TypedId resource = parseTypedId(requiredOption(context.command, "resource"), "resource");
    const auto effective = context.gateway().access().getEffectivePermissions(
        organizationId, principal.type, principal.id, resource.type, resource.id);
    output::renderEffectivePermissions(context.writer, effective.value, effective.rawJson);
    return 0;
}

int grantPrincipals(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const std::string query(context.command.option("query").value_or(""));
    printStreamedList(output::principalsPrinter(context.writer), [&](auto& sink) {
        return context.gateway().access().searchPrincipals(organizationId, query, sink);
    });
    return 0;
}

}  // namespace velmora::velm::application
