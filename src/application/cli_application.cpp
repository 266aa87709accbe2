#include "application/cli_application.hpp"

#include <array>
#include <stdexcept>
#include <string>

#include "application/access_commands.hpp"
#include "application/auth_commands.hpp"
#include "application/command_family.hpp"
#include "application/dashboard_commands.hpp"
#include "application/deployment_commands.hpp"
#include "application/grant_commands.hpp"
#include "application/group_commands.hpp"
#include "application/organization_commands.hpp"
#include "application/pipeline_commands.hpp"
#include "application/profile_commands.hpp"
#include "application/project_commands.hpp"
#include "application/pull_request_commands.hpp"
#include "application/registry_commands.hpp"
#include "application/role_commands.hpp"
#include "application/run_commands.hpp"
#include "application/status_command.hpp"
#include "application/team_commands.hpp"
#include "application/update_command.hpp"
#include "application/workspace_commands.hpp"
#include "cli/builtin_commands.hpp"
#include "cli/command_catalogue.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

/// One contiguous range of command ids served by one family.
struct FamilyRoute {
    CommandId first;
    CommandId last;
    CommandFamily family;
};

constexpr std::array kRoutes = {
    FamilyRoute{CommandId::Status, CommandId::Status, runStatusCommand},
    FamilyRoute{CommandId::AuthLogin, CommandId::AuthWhoami, runAuthCommand},
    FamilyRoute{CommandId::ProfileList, CommandId::ProfileDelete, runProfileCommand},
    FamilyRoute{CommandId::WorkspaceList, CommandId::WorkspaceRename, runWorkspaceCommand},
    FamilyRoute{CommandId::OrganizationList, CommandId::OrganizationRename, runOrganizationCommand},
    FamilyRoute{CommandId::TeamList, CommandId::TeamMemberRemove, runTeamCommand},
    FamilyRoute{CommandId::AccessCatalog, CommandId::AccessDecision, runAccessCommand},
    FamilyRoute{CommandId::RoleList, CommandId::RoleDelete, runRoleCommand},
    FamilyRoute{CommandId::GrantList, CommandId::GrantPrincipals, runGrantCommand},
    FamilyRoute{CommandId::ProjectList, CommandId::ActionShow, runProjectCommand},
    FamilyRoute{CommandId::RegistryShow, CommandId::RegistryTokenRevoke, runRegistryCommand},
    FamilyRoute{CommandId::PipelineList, CommandId::PipelineUpdate, runPipelineCommand},
    FamilyRoute{CommandId::PrList, CommandId::PrClose, runPullRequestCommand},
    FamilyRoute{CommandId::PipelineExport, CommandId::PipelineDetachVariableGroup,
                runPipelineCommand},
    FamilyRoute{CommandId::VariableGroupList, CommandId::SecretGroupDelete, runGroupCommand},
    FamilyRoute{CommandId::AgentList, CommandId::TargetEnable, runDeploymentCommand},
    FamilyRoute{CommandId::RunList, CommandId::RunCancel, runExecutionCommand},
    FamilyRoute{CommandId::DashboardShow, CommandId::DashboardPipelines, runDashboardCommand},
    FamilyRoute{CommandId::UpdateCheck, CommandId::UpdateCheck, runUpdateCommand},
};

// A command id without a family would only surface at run time as a logic error.
constexpr bool routesCoverEveryServiceCommandOnce() {
    for (int id = static_cast<int>(CommandId::Status);
         id <= static_cast<int>(CommandId::UpdateCheck); ++id) {
        int covering = 0;
        for (const FamilyRoute& route : kRoutes) {
            if (id >= static_cast<int>(route.first) && id <= static_cast<int>(route.last)) {
                ++covering;
            }
        }
        if (covering != 1) {
            return false;
        }
    }
    return true;
}
static_assert(routesCoverEveryServiceCommandOnce());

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
    const CommandStreams streams{in, out, err};
    return route->family(*this, command, streams);
}

std::chrono::steady_clock::time_point CliApplication::now() const {
    return dependencies_.clock ? dependencies_.clock() : std::chrono::steady_clock::now();
}

}  // namespace velmora::velm::application
