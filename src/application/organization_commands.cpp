#include "application/organization_commands.hpp"

#include <stdexcept>
#include <string>

#include "application/selection.hpp"
#include "application/unscoped_gateway.hpp"
#include "output/organization_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

int runOrganizationCommand(CliApplication& application, const cli::ParsedCommand& command,
                           const CommandStreams& streams) {
    using cli::CommandId;
    const output::OutputWriter writer(command, streams.out);
    const UnscopedSession opened = openUnscopedSession(application, command);
    port::VelmoraGateway& gateway = *opened.gateway;
    switch (command.id) {
        case CommandId::OrganizationList: {
            const auto organizations = gateway.listOrganizations();
            output::renderOrganizations(writer, organizations.value, organizations.rawJson);
            return 0;
        }
        case CommandId::OrganizationShow: {
            const auto selected = resolveOrganization(gateway, command.operand(0));
            const auto organization = gateway.getOrganization(selected.id);
            output::renderOrganization(writer, organization.value, organization.rawJson);
            return 0;
        }
        case CommandId::OrganizationCreate: {
            // An empty slug is sent as null, letting the service choose one.
            const std::string slug(command.option("slug").value_or(""));
            const auto created = gateway.createOrganization(std::string(command.operand(0)), slug);
            output::renderOrganization(writer, created.value, created.rawJson);
            return 0;
        }
        case CommandId::OrganizationRename: {
            const auto selected = resolveOrganization(gateway, command.operand(0));
            const auto renamed =
                gateway.renameOrganization(selected.id, std::string(command.operand(1)));
            output::renderOrganization(writer, renamed.value, renamed.rawJson);
            return 0;
        }
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
