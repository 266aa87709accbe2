#include "output/profile_renderers.hpp"

#include <nlohmann/json.hpp>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Profile;

/// A profile with its active mark, as both the table and the JSON form show it.
struct MarkedProfile {
    const Profile* profile;
    bool active;
};

const ColumnTable<MarkedProfile> kProfiles{
    {
        {"ACTIVE", [](const MarkedProfile& m) { return std::string(m.active ? "*" : ""); }},
        {"NAME", [](const MarkedProfile& m) { return m.profile->name; }},
        {"SERVER", [](const MarkedProfile& m) { return m.profile->serverUrl; }},
        {"WORKSPACE", [](const MarkedProfile& m) { return orDash(m.profile->workspaceId); }},
    },
    [](const MarkedProfile& m) { return m.profile->name; },
};

nlohmann::json profileJson(const MarkedProfile& marked) {
    const Profile& profile = *marked.profile;
    return {{"active", marked.active},
            {"name", profile.name},
            {"serverUrl", profile.serverUrl},
            {"workspaceId",
             profile.workspaceId ? nlohmann::json(*profile.workspaceId) : nlohmann::json()}};
}

}  // namespace

void renderProfile(const OutputWriter& writer, const Profile& profile, bool active) {
    const MarkedProfile marked{&profile, active};
    renderDetail(writer, marked, toCompactJson(profileJson(marked)), kProfiles);
}

void renderProfiles(const OutputWriter& writer, const std::vector<Profile>& profiles,
                    const std::optional<std::string>& activeName) {
    std::vector<MarkedProfile> marked;
    nlohmann::json list = nlohmann::json::array();
    for (const Profile& profile : profiles) {
        marked.push_back({&profile, activeName && *activeName == profile.name});
        list.push_back(profileJson(marked.back()));
    }
    printHeldList(writer, marked, toCompactJson(list), kProfiles);
}

}  // namespace velmora::velm::output
