#include "output/team_renderers.hpp"

#include <string>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Team;
using records::TeamMember;

const ColumnTable<Team> kTeams{{
    {"ID", [](const Team& t) { return t.id; }},
    {"NAME", [](const Team& t) { return t.name; }},
    {"SLUG", [](const Team& t) { return t.slug; }},
    {"MEMBERS", [](const Team& t) { return std::to_string(t.memberCount); }},
}};

const ColumnTable<TeamMember> kMembers{{
    {"USER ID", [](const TeamMember& m) { return m.userId; }},
    {"NAME", [](const TeamMember& m) { return m.name; }},
    {"EMAIL", [](const TeamMember& m) { return m.email; }},
    {"HANDLE", [](const TeamMember& m) { return m.handle; }},
    {"JOINED", [](const TeamMember& m) { return m.joinedAt; }},
}};

}  // namespace

void renderTeam(const OutputWriter& writer, const Team& team, std::string_view json) {
    renderDetail(writer, team, json, kTeams);
}

StreamedListPrinter<Team> teamsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Team>(writer, kTeams);
}

void renderTeamMember(const OutputWriter& writer, const TeamMember& member, std::string_view json) {
    renderDetail(writer, member, json, kMembers);
}

StreamedListPrinter<TeamMember> teamMembersPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<TeamMember>(writer, kMembers);
}

}  // namespace velmora::velm::output
