#include "application/workspace_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "application/selection.hpp"
#include "application/unscoped_gateway.hpp"
#include "output/output_writer.hpp"
#include "output/workspace_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

constexpr char kNoActiveWorkspace[] = "no active workspace; run 'velm workspace use <id|slug>'";

port::Workspace selectWorkspace(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listWorkspaces().value, selector, "workspace");
}

/// use and current print the selected entry of the list, not the list reply, so their JSON is
/// built here from the record.
void renderSelectedWorkspace(const output::OutputWriter& writer, const port::Workspace& workspace) {
    const nlohmann::json built = {{"id", workspace.id},
                                  {"name", workspace.name},
                                  {"personal", workspace.personal},
                                  {"role", workspace.role},
                                  {"slug", workspace.slug}};
    output::renderWorkspace(writer, workspace, output::toCompactJson(built));
}

}  // namespace

int runWorkspaceCommand(CliApplication& application, const cli::ParsedCommand& command,
                        const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    UnscopedSession opened = openUnscopedSession(application, command);
    port::VelmoraGateway& gateway = *opened.gateway;
    switch (command.id) {
        case CommandId::WorkspaceList: {
            const auto workspaces = gateway.listWorkspaces();
            output::renderWorkspaces(writer, workspaces.value, workspaces.rawJson);
            return 0;
        }
        case CommandId::WorkspaceCreate: {
            // An empty slug is sent as null, letting the service choose one.
            const std::string slug(command.option("slug").value_or(""));
            const auto created = gateway.createWorkspace(std::string(command.operand(0)), slug);
            output::renderWorkspace(writer, created.value, created.rawJson);
            return 0;
        }
        case CommandId::WorkspaceUse: {
            const port::Workspace workspace = selectWorkspace(gateway, command.operand(0));
            application.dependencies().profileService.setProfileWorkspace(
                opened.session.profileName, workspace.id);
            renderSelectedWorkspace(writer, workspace);
            return 0;
        }
        case CommandId::WorkspaceCurrent: {
            const auto& workspaceId = opened.session.config.workspaceId();
            if (!workspaceId) {
                throw std::invalid_argument(kNoActiveWorkspace);
            }
            renderSelectedWorkspace(writer, selectWorkspace(gateway, *workspaceId));
            return 0;
        }
        case CommandId::WorkspaceRename: {
            const port::Workspace workspace = selectWorkspace(gateway, command.operand(0));
            const auto renamed =
                gateway.renameWorkspace(workspace.id, std::string(command.operand(1)));
            output::renderWorkspace(writer, renamed.value, renamed.rawJson);
            return 0;
        }
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
