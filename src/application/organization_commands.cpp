#include "application/organization_commands.hpp"

#include <string>

#include "application/port/workspace_gateway.hpp"
#include "application/print_list.hpp"
#include "application/selection.hpp"
#include "output/organization_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

void printOrganization(const CommandContext& context,
                       const records::ApiResult<records::Organization>& organization) {
    output::renderOrganization(context.writer, organization.value, organization.rawJson);
}

}  // namespace

int organizationList(const CommandContext& context) {
    printStreamedList(output::organizationsPrinter(context.writer), [&](auto& sink) {
        return context.gateway().workspaces().listOrganizations(sink);
    });
    return 0;
}

int organizationShow(const CommandContext& context) {
    const auto selected = resolveOrganization(context.gateway().workspaces(), context.operand(0));
    printOrganization(context, context.gateway().workspaces().getOrganization(selected.id));
    return 0;
}

int organizationCreate(const CommandContext& context) {
    const std::string slug(context.command.option("slug").value_or(""));
    printOrganization(context, context.gateway().workspaces().createOrganization(
                                   std::string(context.operand(0)), slug));
    return 0;
}

int organizationRename(const CommandContext& context) {
    const auto selected = resolveOrganization(context.gateway().workspaces(), context.operand(0));
    printOrganization(context, context.gateway().workspaces().renameOrganization(
                                   selected.id, std::string(context.operand(1))));
    return 0;
}

}  // namespace velmora::velm::application
