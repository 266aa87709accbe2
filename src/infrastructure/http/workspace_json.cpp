#include "infrastructure/http/workspace_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

Workspace decodeWorkspace(const json& value) {
    Workspace workspace;
    workspace.id = readText(value, "id");
    workspace.name = readText(value, "name");
    workspace.slug = readText(value, "slug");
    workspace.personal = readFlag(value, "personal");
    workspace.role = readText(value, "role");
    return workspace;
}

Organization decodeOrganization(const json& value) {
    Organization organization;
    organization.id = readText(value, "id");
    organization.name = readText(value, "name");
    organization.slug = readText(value, "slug");
    organization.personal = readFlag(value, "personal");
    organization.role = readText(value, "role");
    organization.created = readText(value, "created");
    organization.updated = readText(value, "updated");
    return organization;
}

Team decodeTeam(const json& value) {
    Team team;
    team.id = readText(value, "id");
    team.organizationId = readText(value, "organizationId");
    team.name = readText(value, "name");
    team.slug = readText(value, "slug");
    team.memberCount = readNumber<std::uint64_t>(value, "memberCount");
    team.created = readText(value, "created");
    team.updated = readText(value, "updated");
    return team;
}

TeamMember decodeTeamMember(const json& value) {
    return TeamMember{
        .userId = readText(value, "userId"),
        .name = readText(value, "name"),
        .email = readText(value, "email"),
        .handle = readText(value, "handle"),
        .joinedAt = readText(value, "joinedAt"),
    };
}

}  // namespace velmora::velm::infrastructure::http
