#include "output/team_renderers.hpp"

#include <string>

#include "output/record_table_rendering.hpp"

namespace velmora::velm::output {
namespace {

using records::Team;
using records::TeamMember;

const TableRow kTeamHeaders = {"ID", "NAME", "SLUG", "MEMBERS"};
const TableRow kMemberHeaders = {"USER ID", "NAME", "EMAIL", "HANDLE", "JOINED"};

const std::string& teamIdOf(const Team& team) {
    return team.id;
}

TableRow teamRowOf(const Team& t) {
    return {t.id, t.name, t.slug, std::to_string(t.memberCount)};
}

const std::string& memberIdOf(const TeamMember& member) {
    return member.userId;
}

TableRow memberRowOf(const TeamMember& m) {
    return {m.userId, m.name, m.email, m.handle, m.joinedAt};
}

}  // namespace

void renderTeam(const OutputWriter& writer, const Team& team, std::string_view json) {
    renderRecordRow(writer, team, json, kTeamHeaders, teamIdOf, teamRowOf);
}

void renderTeams(const OutputWriter& writer, const std::vector<Team>& teams,
                 std::string_view json) {
    renderRecordRows(writer, teams, json, kTeamHeaders, teamIdOf, teamRowOf);
}

void renderTeamMember(const OutputWriter& writer, const TeamMember& member, std::string_view json) {
    renderRecordRow(writer, member, json, kMemberHeaders, memberIdOf, memberRowOf);
}

void renderTeamMembers(const OutputWriter& writer, const std::vector<TeamMember>& members,
                       std::string_view json) {
    renderRecordRows(writer, members, json, kMemberHeaders, memberIdOf, memberRowOf);
}

}  // namespace velmora::velm::output
