#pragma once

#include <string>

#include "output/table_cells.hpp"
#include "records/access.hpp"

namespace velmora::velm::output::access_cells {

/// Cell helpers shared by the access-control renderers.
inline std::string typeAndId(const std::string& type, const std::string& id) {
    return type + ":" + id;
}

/// "-" when no scope was granted, which the service marks by an empty scope type.
inline std::string grantedScope(const records::AuthorizationDecision& decision) {
    return decision.grantedScopeType.empty()
               ? "-"
               : typeAndId(decision.grantedScopeType, decision.grantedScopeId);
}

}  // namespace velmora::velm::output::access_cells
