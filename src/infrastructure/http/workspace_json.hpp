#pragma once

#include <nlohmann/json.hpp>

#include "records/workspace.hpp"

namespace velmora::velm::infrastructure::http {

records::Workspace decodeWorkspace(const nlohmann::json& value);
records::Organization decodeOrganization(const nlohmann::json& value);
records::Team decodeTeam(const nlohmann::json& value);
records::TeamMember decodeTeamMember(const nlohmann::json& value);

}  // namespace velmora::velm::infrastructure::http
