#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/workspace.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

void renderTeam(const OutputWriter& writer, const application::port::Team& team,
                std::string_view json);

void renderTeams(const OutputWriter& writer, const std::vector<application::port::Team>& teams,
                 std::string_view json);

void renderTeamMember(const OutputWriter& writer, const application::port::TeamMember& member,
                      std::string_view json);

void renderTeamMembers(const OutputWriter& writer,
                       const std::vector<application::port::TeamMember>& members,
                       std::string_view json);

}  // namespace velmora::velm::output
