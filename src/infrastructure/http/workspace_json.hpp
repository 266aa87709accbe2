#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/workspace.hpp"

namespace velmora::velm::infrastructure::http {

application::port::Workspace decodeWorkspace(const nlohmann::json& value);
application::port::Organization decodeOrganization(const nlohmann::json& value);
application::port::Team decodeTeam(const nlohmann::json& value);
application::port::TeamMember decodeTeamMember(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
