#pragma once

#include <optional>
#include <string>

namespace velmora::velm::records {

/// One named service connection kept in the local configuration.
struct Profile {
    std::string name;
    std::string serverUrl;
    std::optional<std::string> workspaceId;

    bool operator==(const Profile&) const = default;
};

}  // namespace velmora::velm::records
