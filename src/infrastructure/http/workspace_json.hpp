#pragma once

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::infrastructure::http {

// A decoder that is an object reads a reply value, or a list reply's element as read (see
// decodeElement).
struct DecodeWorkspace {
    template <typename Value>
    records::Workspace operator()(const Value& value) const;
};
inline constexpr DecodeWorkspace decodeWorkspace;

struct DecodeOrganization {
    template <typename Value>
    records::Organization operator()(const Value& value) const;
};
inline constexpr DecodeOrganization decodeOrganization;

struct DecodeTeam {
    template <typename Value>
    records::Team operator()(const Value& value) const;
};
inline constexpr DecodeTeam decodeTeam;

struct DecodeTeamMember {
    template <typename Value>
    records::TeamMember operator()(const Value& value) const;
};
inline constexpr DecodeTeamMember decodeTeamMember;

}  // namespace velmora::velm::infrastructure::http
