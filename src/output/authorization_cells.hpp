#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "output/output_writer.hpp"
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

/// Each value on its own line; the quiet form of every list renderer.
template <typename Range, typename Key>
void writeQuietLines(const OutputWriter& writer, const Range& items, Key key) {
    for (const auto& item : items) {
        writer.writeJson(std::string(key(item)) + '\n');
    }
}

}  // namespace velmora::velm::output::access_cells
