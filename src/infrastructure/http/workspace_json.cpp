#include "infrastructure/http/workspace_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

template <typename Value>
Workspace DecodeWorkspace::operator()(const Value& value) const {
    Workspace workspace;
    workspace.id = readText(value, "id");
    workspace.name = readText(value, "name");
    workspace.slug = readText(value, "slug");
    workspace.personal = readFlag(value, "personal");
    workspace.role = readText(value, "role");
    return workspace;
}
template Workspace DecodeWorkspace::operator()(const json&) const;
template Workspace DecodeWorkspace::operator()(const ListElement&) const;

template <typename Value>
Organization DecodeOrganization::operator()(const Value& value) const {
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
template Organization DecodeOrganization::operator()(const json&) const;
template Organization DecodeOrganization::operator()(const ListElement&) const;

template <typename Value>
Team DecodeTeam::operator()(const Value& value) const {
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
template Team DecodeTeam::operator()(const json&) const;
template Team DecodeTeam::operator()(const ListElement&) const;

template <typename Value>
TeamMember DecodeTeamMember::operator()(const Value& value) const {
    return TeamMember{
        .userId = readText(value, "userId"),
        .name = readText(value, "name"),
        .email = readText(value, "email"),
        .handle = readText(value, "handle"),
        .joinedAt = readText(value, "joinedAt"),
    };
}
template TeamMember DecodeTeamMember::operator()(const json&) const;
template TeamMember DecodeTeamMember::operator()(const ListElement&) const;

}  // namespace velmora::velm::infrastructure::http
