#include "application/role_commands.hpp"

#include <string>

#include "application/authorization_definitions.hpp"
#include "application/authorization_selection.hpp"
#include "application/confirmed_change.hpp"
#include "application/port/access_gateway.hpp"
#include "application/print_list.hpp"
#include "application/prompts.hpp"
#include "output/role_renderers.hpp"

namespace velmora::velm::application {
namespace {

records::Role operandRole(const CommandContext& context, const std::string& organizationId) {
    return resolveRole(context.gateway().access(), organizationId, context.operand(0));
}

records::RoleDraft draftFromFile(const CommandContext& context) {
    return roleDraftFromJson(
        readAuthorizationDefinition(requiredOption(context.command, "file"), context.streams.in));
}

/// Checks the draft against the catalogue and has the service preview it; a refused preview
/// ends the command before anything changes.
records::ApiResult<records::RolePreview> checkAndPreview(const CommandContext& context,
                                                         const std::string& organizationId,
                                                         records::RoleDraft& draft) {
    checkRoleDraft(draft, context.gateway().access().getAuthorizationCatalog().value);
    return context.gateway().access().previewRole(organizationId, draft);
}

void printRole(const CommandContext& context, const records::ApiResult<records::Role>& role) {
    output::renderRole(context.writer, role.value, role.rawJson);
}

}  // namespace

int roleList(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    printStreamedList(output::rolesPrinter(context.writer), [&](auto& sink) {
        return context.gateway().access().listRoles(organizationId, sink);
    });
    return 0;
}

int roleShow(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const records::Role role = operandRole(context, organizationId);
    printRole(context, context.gateway().access().getRole(organizationId, role.id));
    return 0;
}

int rolePreview(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    records::RoleDraft draft = draftFromFile(context);
    const auto preview = checkAndPreview(context, organizationId, draft);
    output::renderRolePreview(context.writer, preview.value, preview.rawJson);
    return 0;
}

int roleCreate(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    records::RoleDraft draft = draftFromFile(context);
    draft.name = std::string(context.operand(0));
    checkAndPreview(context, organizationId, draft);
    printRole(context, context.gateway().access().createRole(organizationId, draft));
    return 0;
}

int roleUpdate(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const records::Role current = operandRole(context, organizationId);
    records::RoleDraft draft = draftFromFile(context);
    if (draft.name.empty()) {
        draft.name = current.name;
    }
    if (!draft.expectedVersion) {
        draft.expectedVersion = current.version;
    }
    checkAndPreview(context, organizationId, draft);
    printRole(context, context.gateway().access().updateRole(organizationId, current.id, draft));
    return 0;
}

int roleDuplicate(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const records::Role source = operandRole(context, organizationId);
    const std::string description(context.command.option("description").value_or(""));
    printRole(context,
              context.gateway().access().duplicateRole(
                  organizationId, source.id, std::string(context.operand(1)), description));
    return 0;
}

int roleDelete(const CommandContext& context) {
    const std::string organizationId = authorizationOrganizationId(context);
    const records::Role role = operandRole(context, organizationId);
    return runConfirmedChange(context, "Archive role '" + role.name + "' (" + role.id + ")?",
                              "Role archival cancelled", [&] {
                                  context.gateway().access().deleteRole(organizationId, role.id);
                                  return ChangeOutcome{{{"archived", true}, {"id", role.id}},
                                                       "Archived role " + role.name};
                              });
}

}  // namespace velmora::velm::application
