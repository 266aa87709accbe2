#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::output {

void renderTeam(const OutputWriter& writer, const records::Team& team, std::string_view json);

StreamedListPrinter<records::Team> teamsPrinter(const OutputWriter& writer);

void renderTeamMember(const OutputWriter& writer, const records::TeamMember& member,
                      std::string_view json);

StreamedListPrinter<records::TeamMember> teamMembersPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
