#pragma once

#include <optional>
#include <string>

namespace velmora::velm::application {

struct NameCandidate {
    std::string value;
    /// Shown beside the value by the shells that show descriptions; may be empty.
    std::string description;

    bool operator==(const NameCandidate&) const = default;
};

/// What the command line says about where names are to be looked up.
struct NameScope {
    std::optional<std::string> profile;
    std::optional<std::string> workspace;
    std::optional<std::string> organization;

    bool operator==(const NameScope&) const = default;
};

}  // namespace velmora::velm::application
