#include "application/team_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "application/unscoped_gateway.hpp"
#include "output/output_writer.hpp"
#include "output/team_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

struct TeamContext {
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    port::VelmoraGateway& gateway;
    std::string organizationId;
};

port::Team selectTeam(const TeamContext& context) {
    return selectOne(context.gateway.listTeams(context.organizationId).value,
                     context.command.operand(0), "team");
}

int showTeam(const TeamContext& context) {
    const port::Team selected = selectTeam(context);
    const auto team = context.gateway.getTeam(context.organizationId, selected.id);
    output::renderTeam(context.writer, team.value, team.rawJson);
    return 0;
}

int renameTeam(const TeamContext& context) {
    const port::Team selected = selectTeam(context);
    const auto renamed = context.gateway.renameTeam(context.organizationId, selected.id,
                                                    std::string(context.command.operand(1)));
    output::renderTeam(context.writer, renamed.value, renamed.rawJson);
    return 0;
}

int addMember(const TeamContext& context) {
    const port::Team team = selectTeam(context);
    const auto added = context.gateway.addTeamMember(
        context.organizationId, team.id, std::string(requiredOption(context.command, "email")));
    output::renderTeamMember(context.writer, added.value, added.rawJson);
    return 0;
}

int removeMember(const TeamContext& context) {
    const port::Team team = selectTeam(context);
    const port::TeamMember member =
        selectOne(context.gateway.listTeamMembers(context.organizationId, team.id).value,
                  context.command.operand(1), "team member");
    if (!confirmDestructive(context.command, context.streams.in, context.streams.err,
                            "Remove '" + member.email + "' from team '" + team.name + "'?")) {
        context.writer.writeLine("Team-member removal cancelled");
        return 0;
    }
    context.gateway.removeTeamMember(context.organizationId, team.id, member.userId);
    context.writer.writeOutcome(
        {{"memberId", member.userId}, {"removed", true}, {"teamId", team.id}},
        "Removed " + member.email + " from team " + team.name);
    return 0;
}

}  // namespace

int runTeamCommand(CliApplication& application, const cli::ParsedCommand& command,
                   const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    const UnscopedSession opened = openUnscopedSession(application, command);
    port::VelmoraGateway& gateway = *opened.gateway;
    const port::Organization organization =
        resolveOrganization(gateway, requiredOption(command, "organization"));
    const TeamContext context{command, streams, writer, gateway, organization.id};
    switch (command.id) {
        case CommandId::TeamList: {
            const auto teams = gateway.listTeams(organization.id);
            output::renderTeams(writer, teams.value, teams.rawJson);
            return 0;
        }
        case CommandId::TeamShow:
            return showTeam(context);
        case CommandId::TeamCreate: {
            // An empty slug is sent as null, letting the service choose one.
            const std::string slug(command.option("slug").value_or(""));
            const auto created =
                gateway.createTeam(organization.id, std::string(command.operand(0)), slug);
            output::renderTeam(writer, created.value, created.rawJson);
            return 0;
        }
        case CommandId::TeamRename:
            return renameTeam(context);
        case CommandId::TeamMemberList: {
            const port::Team team = selectTeam(context);
            const auto members = gateway.listTeamMembers(organization.id, team.id);
            output::renderTeamMembers(writer, members.value, members.rawJson);
            return 0;
        }
        case CommandId::TeamMemberAdd:
            return addMember(context);
        case CommandId::TeamMemberRemove:
            return removeMember(context);
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
