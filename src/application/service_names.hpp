#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "application/candidate_kind.hpp"
#include "application/port/name_cache.hpp"
#include "application/port/velmora_gateway.hpp"

namespace velmora::velm::application {

/// Whether the service lists this kind only inside a workspace.
bool listedInWorkspace(CandidateKind kind);
/// Whether the service lists this kind only inside an organization (teams, roles).
bool listedInOrganization(CandidateKind kind);
/// The kind's name in cache keys: "project", "variable-group", ...
std::string_view serviceKindName(CandidateKind kind);

/// The resources of one kind as completion offers them: the name where the commands select by
/// name, the identifier for runs, each with its description. `organizationId` is used by the
/// kinds listed in an organization.
std::vector<port::CachedName> fetchServiceNames(port::VelmoraGateway& gateway, CandidateKind kind,
                                                const std::string& organizationId);

}  // namespace velmora::velm::application
