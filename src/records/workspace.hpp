/*
 * Value types for workspaces, organizations, teams and team members, each with member-wise
 * equality. A team names its organization by id, and neither holds the other or a list of members,
 * so the links have to be followed by id.
 */
#pragma once

#include <cstdint>
#include <string>

namespace velmora::velm::records {

struct Workspace {
    std::string id;
    std::string name;
    std::string slug;
    bool personal = false;
    std::string role;

    bool operator==(const Workspace&) const = default;
};

// Has the same members as Workspace plus two times, yet is an unrelated type: neither converts to
// the other.
struct Organization {
    std::string id;
    std::string name;
    std::string slug;
    bool personal = false;
    std::string role;
    std::string created;
    std::string updated;

    bool operator==(const Organization&) const = default;
};

struct Team {
    std::string id;
    std::string organizationId;
    std::string name;
    std::string slug;
    std::uint64_t memberCount = 0;
    std::string created;
    std::string updated;

    bool operator==(const Team&) const = default;
};

struct TeamMember {
    std::string userId;
    std::string name;
    std::string email;
    std::string handle;
    std::string joinedAt;

    bool operator==(const TeamMember&) const = default;
};

}  // namespace velmora::velm::records
