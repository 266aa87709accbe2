#include "application/cli_application.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "application/auth_commands.hpp"
#include "application/command_family.hpp"
#include "application/profile_commands.hpp"
#include "application/status_command.hpp"
#include "application/update_command.hpp"
#include "cli/builtin_commands.hpp"
#include "cli/command_catalogue.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

/// One contiguous range of command ids served by one family; a null family is not built yet.
struct FamilyRoute {
    CommandId first;
    CommandId last;
    CommandFamily family;
};

constexpr std::array kRoutes = {
    FamilyRoute{CommandId::Status, CommandId::Status, runStatusCommand},
    FamilyRoute{CommandId::AuthLogin, CommandId::AuthWhoami, runAuthCommand},
    FamilyRoute{CommandId::ProfileList, CommandId::ProfileDelete, runProfileCommand},
    FamilyRoute{CommandId::WorkspaceList, CommandId::OrganizationRename, nullptr},
    FamilyRoute{CommandId::TeamList, CommandId::TeamMemberRemove, nullptr},
    FamilyRoute{CommandId::AccessCatalog, CommandId::GrantPrincipals, nullptr},
    FamilyRoute{CommandId::ProjectList, CommandId::RegistryTokenRevoke, nullptr},
    FamilyRoute{CommandId::PipelineList, CommandId::PipelineUpdate, nullptr},
    FamilyRoute{CommandId::PrList, CommandId::PrClose, nullptr},
    FamilyRoute{CommandId::PipelineExport, CommandId::PipelineDetachVariableGroup, nullptr},
    FamilyRoute{CommandId::VariableGroupList, CommandId::SecretGroupDelete, nullptr},
    FamilyRoute{CommandId::AgentList, CommandId::TargetEnable, nullptr},
    FamilyRoute{CommandId::RunList, CommandId::DashboardPipelines, nullptr},
    FamilyRoute{CommandId::UpdateCheck, CommandId::UpdateCheck, runUpdateCommand},
};

const FamilyRoute* routeOf(CommandId id) {
    for (const FamilyRoute& route : kRoutes) {
        if (id >= route.first && id <= route.last) {
            return &route;
        }
    }
    return nullptr;
}

}  // namespace

CliApplication::CliApplication(ApplicationDependencies dependencies)
    : dependencies_(std::move(dependencies)) {
    if (!dependencies_.transportFactory || !dependencies_.gatewayFactory ||
        !dependencies_.passwordReader || !dependencies_.sleeper) {
        throw std::invalid_argument("Velm application dependencies are required");
    }
}

int CliApplication::run(const cli::ParsedCommand& command, std::istream& in, std::ostream& out,
                        std::ostream& err) {
    if (cli::isBuiltinCommand(command.id)) {
        return cli::runBuiltinCommand(command, out, VELM_VERSION);
    }
    const FamilyRoute* route = routeOf(command.id);
    if (route == nullptr) {
        throw std::logic_error("unsupported Velm command");
    }
    if (route->family == nullptr) {
        throw std::runtime_error(cli::joinWords(cli::commandSpecOf(command.id).path.view()) +
                                 " is not available in this build");
    }
    const CommandStreams streams{in, out, err};
    return route->family(*this, command, streams);
}

std::chrono::steady_clock::time_point CliApplication::now() const {
    return dependencies_.clock ? dependencies_.clock() : std::chrono::steady_clock::now();
}

}  // namespace velmora::velm::application
