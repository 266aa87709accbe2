#include "application/role_commands.hpp"

#include <stdexcept>

#include "application/authorization_definitions.hpp"
#include "application/authorization_selection.hpp"
#include "application/authorization_session.hpp"
#include "application/prompts.hpp"
#include "output/role_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

struct RoleRequest {
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    AuthorizationContext& context;
    std::string organizationId;

    port::VelmoraGateway& gateway() const { return *context.gateway; }
    port::Role operandRole() const {
        return resolveRole(gateway(), organizationId, command.operand(0));
    }
};

port::RoleDraft draftFromFile(const RoleRequest& request) {
    return roleDraftFromJson(
        readAuthorizationDefinition(requiredOption(request.command, "file"), request.streams.in));
}

/// Checks the draft against the catalogue and has the service preview it; a refused preview
/// ends the command before anything changes.
port::ApiResult<port::RolePreview> checkAndPreview(const RoleRequest& request,
                                                   port::RoleDraft& draft) {
    checkRoleDraft(draft, request.gateway().getAuthorizationCatalog().value);
    return request.gateway().previewRole(request.organizationId, draft);
}

void printRole(const RoleRequest& request, const port::ApiResult<port::Role>& role) {
    output::renderRole(request.context.writer, role.value, role.rawJson);
}

int previewRole(const RoleRequest& request) {
    port::RoleDraft draft = draftFromFile(request);
    const auto preview = checkAndPreview(request, draft);
    output::renderRolePreview(request.context.writer, preview.value, preview.rawJson);
    return 0;
}

int createRole(const RoleRequest& request) {
    port::RoleDraft draft = draftFromFile(request);
    draft.name = std::string(request.command.operand(0));
    checkAndPreview(request, draft);
    printRole(request, request.gateway().createRole(request.organizationId, draft));
    return 0;
}

int updateRole(const RoleRequest& request) {
    const port::Role current = request.operandRole();
    port::RoleDraft draft = draftFromFile(request);
    if (draft.name.empty()) {
        draft.name = current.name;
    }
    if (!draft.expectedVersion) {
        draft.expectedVersion = current.version;
    }
    checkAndPreview(request, draft);
    printRole(request, request.gateway().updateRole(request.organizationId, current.id, draft));
    return 0;
}

int duplicateRole(const RoleRequest& request) {
    const port::Role source = request.operandRole();
    const std::string description(request.command.option("description").value_or(""));
    printRole(request, request.gateway().duplicateRole(request.organizationId, source.id,
                                                       std::string(request.command.operand(1)),
                                                       description));
    return 0;
}

int deleteRole(const RoleRequest& request) {
    const port::Role role = request.operandRole();
    if (!confirmDestructive(request.command, request.streams.in, request.streams.err,
                            "Archive role '" + role.name + "' (" + role.id + ")?")) {
        request.context.writer.writeLine("Role archival cancelled");
        return 0;
    }
    request.gateway().deleteRole(request.organizationId, role.id);
    request.context.writer.writeOutcome({{"archived", true}, {"id", role.id}},
                                        "Archived role " + role.name);
    return 0;
}

}  // namespace

int runRoleCommand(CliApplication& application, const cli::ParsedCommand& command,
                   const CommandStreams& streams) {
    AuthorizationContext context = openAuthorizationContext(application, command, streams, false);
    const RoleRequest request{command, streams, context,
                              authorizationOrganizationId(context, command)};
    switch (command.id) {
        case CommandId::RoleList: {
            const auto roles = request.gateway().listRoles(request.organizationId);
            output::renderRoles(context.writer, roles.value, roles.rawJson);
            return 0;
        }
        case CommandId::RoleShow: {
            const port::Role role = request.operandRole();
            printRole(request, request.gateway().getRole(request.organizationId, role.id));
            return 0;
        }
        case CommandId::RolePreview:
            return previewRole(request);
        case CommandId::RoleCreate:
            return createRole(request);
        case CommandId::RoleUpdate:
            return updateRole(request);
        case CommandId::RoleDuplicate:
            return duplicateRole(request);
        case CommandId::RoleDelete:
            return deleteRole(request);
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
