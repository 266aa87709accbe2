#pragma once

#include <string_view>
#include <vector>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderTeam(const OutputWriter& writer, const records::Team& team, std::string_view json);

void renderTeams(const OutputWriter& writer, const std::vector<records::Team>& teams,
                 std::string_view json);

/// As renderTeams, for a list printed as its records are decoded.
ListPrinter<records::Team> teamsPrinter(const OutputWriter& writer);

void renderTeamMember(const OutputWriter& writer, const records::TeamMember& member,
                      std::string_view json);

void renderTeamMembers(const OutputWriter& writer, const std::vector<records::TeamMember>& members,
                       std::string_view json);

/// As renderTeamMembers, for a list printed as its records are decoded.
ListPrinter<records::TeamMember> teamMembersPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
