#include "application/workspace_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "application/port/workspace_gateway.hpp"
#include "application/print_list.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/workspace_renderers.hpp"
#include "records/record_json.hpp"

namespace velmora::velm::application {
namespace {

constexpr char kNoActiveWorkspace[] = "no active workspace; run 'velm workspace use <id|slug>'";

records::Workspace selectWorkspace(port::WorkspaceGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listWorkspaces().value, selector, "workspace");
}

/// use and current print the selected entry of the list, not the list reply, so their JSON is
/// the record's own form.
void renderSelectedWorkspace(const output::OutputWriter& writer,
                             const records::Workspace& workspace) {
    output::renderWorkspace(writer, workspace, output::toCompactJson(nlohmann::json(workspace)));
}

}  // namespace

int workspaceList(const CommandContext& context) {
    printStreamedList(output::workspacesPrinter(context.writer), [&](auto& sink) {
        return context.gateway().workspaces().listWorkspaces(sink);
    });
    return 0;
}

int workspaceCreate(const CommandContext& context) {
    const std::string slug(context.command.option("slug").value_or(""));
    const auto created =
        context.gateway().workspaces().createWorkspace(std::string(context.operand(0)), slug);
    output::renderWorkspace(context.writer, created.value, created.rawJson);
    return 0;
}

int workspaceUse(const CommandContext& context) {
    const records::Workspace workspace =
        selectWorkspace(context.gateway().workspaces(), context.operand(0));
    context.dependencies.profileService.setProfileWorkspace(context.resolvedConfig().profileName,
                                                            workspace.id);
    renderSelectedWorkspace(context.writer, workspace);
    return 0;
}

int workspaceCurrent(const CommandContext& context) {
    const auto& workspaceId = context.resolvedConfig().config.workspaceId();
    if (!workspaceId) {
        throw std::invalid_argument(kNoActiveWorkspace);
    }
    renderSelectedWorkspace(context.writer,
                            selectWorkspace(context.gateway().workspaces(), *workspaceId));
    return 0;
}

int workspaceRename(const CommandContext& context) {
    const records::Workspace workspace =
        selectWorkspace(context.gateway().workspaces(), context.operand(0));
    const auto renamed = context.gateway().workspaces().renameWorkspace(
        workspace.id, std::string(context.operand(1)));
    output::renderWorkspace(context.writer, renamed.value, renamed.rawJson);
    return 0;
}

}  // namespace velmora::velm::application
