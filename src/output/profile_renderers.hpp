#pragma once

#include <optional>
#include <string>
#include <vector>

#include "output/output_writer.hpp"
#include "records/profile.hpp"

namespace velmora::velm::output {

/// One profile with its active mark. The JSON form is built here: "active", "name", "serverUrl"
/// and "workspaceId" (null when the profile has none).
void renderProfile(const OutputWriter& writer, const records::Profile& profile, bool active);

/// Profiles in the given order; a profile is marked active when its name equals `activeName`.
void renderProfiles(const OutputWriter& writer, const std::vector<records::Profile>& profiles,
                    const std::optional<std::string>& activeName);

}  // namespace velmora::velm::output
