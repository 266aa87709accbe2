#include "application/team_commands.hpp"

#include <string>

#include "application/confirmed_change.hpp"
#include "application/port/workspace_gateway.hpp"
#include "application/print_list.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/team_renderers.hpp"

namespace velmora::velm::application {
namespace {

/// Every team command works inside the organization named by the required --organization, which
/// is resolved before anything else.
std::string organizationId(const CommandContext& context) {
    return resolveOrganization(context.gateway().workspaces(),
                               requiredOption(context.command, "organization"))
        .id;
}

records::Team operandTeam(const CommandContext& context, const std::string& organizationId) {
    return selectOne(context.gateway().workspaces().listTeams(organizationId).value,
                     context.operand(0), "team");
}

void printTeam(const CommandContext& context, const records::ApiResult<records::Team>& team) {
    output::renderTeam(context.writer, team.value, team.rawJson);
}

}  // namespace

int teamList(const CommandContext& context) {
    const std::string organization = organizationId(context);
    printStreamedList(output::teamsPrinter(context.writer), [&](auto& sink) {
        return context.gateway().workspaces().listTeams(organization, sink);
    });
    return 0;
}

int teamShow(const CommandContext& context) {
    const std::string organization = organizationId(context);
    const records::Team selected = operandTeam(context, organization);
    printTeam(context, context.gateway().workspaces().getTeam(organization, selected.id));
    return 0;
}

int teamCreate(const CommandContext& context) {
    const std::string organization = organizationId(context);
    const std::string slug(context.command.option("slug").value_or(""));
    printTeam(context, context.gateway().workspaces().createTeam(
                           organization, std::string(context.operand(0)), slug));
    return 0;
}

int teamRename(const CommandContext& context) {
    const std::string organization = organizationId(context);
    const records::Team selected = operandTeam(context, organization);
    printTeam(context, context.gateway().workspaces().renameTeam(organization, selected.id,
                                                                 std::string(context.operand(1))));
    return 0;
}

int teamMemberList(const CommandContext& context) {
    const std::string organization = organizationId(context);
    const records::Team team = operandTeam(context, organization);
    printStreamedList(output::teamMembersPrinter(context.writer), [&](auto& sink) {
        return context.gateway().workspaces().listTeamMembers(organization, team.id, sink);
    });
    return 0;
}

int teamMemberAdd(const CommandContext& context) {
    const std::string organization = organizationId(context);
    const records::Team team = operandTeam(context, organization);
    const auto added = context.gateway().workspaces().addTeamMember(
        organization, team.id, std::string(requiredOption(context.command, "email")));
    output::renderTeamMember(context.writer, added.value, added.rawJson);
    return 0;
}

int teamMemberRemove(const CommandContext& context) {
    const std::string organization = organizationId(context);
    const records::Team team = operandTeam(context, organization);
    const records::TeamMember member =
        selectOne(context.gateway().workspaces().listTeamMembers(organization, team.id).value,
                  context.operand(1), "team member");
    return runConfirmedChange(
        context, "Remove '" + member.email + "' from team '" + team.name + "'?",
        "Team-member removal cancelled", [&] {
            context.gateway().workspaces().removeTeamMember(organization, team.id, member.userId);
            return ChangeOutcome{
                {{"memberId", member.userId}, {"removed", true}, {"teamId", team.id}},
                "Removed " + member.email + " from team " + team.name};
        });
}

}  // namespace velmora::velm::application
