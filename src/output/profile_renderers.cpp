#include "output/profile_renderers.hpp"

#include <nlohmann/json.hpp>

#include "output/table_cells.hpp"

namespace velmora::velm::output {
namespace {

using records::Profile;

const TableRow kHeaders = {"ACTIVE", "NAME", "SERVER", "WORKSPACE"};

nlohmann::json profileJson(const Profile& profile, bool active) {
    return {{"active", active},
            {"name", profile.name},
            {"serverUrl", profile.serverUrl},
            {"workspaceId",
             profile.workspaceId ? nlohmann::json(*profile.workspaceId) : nlohmann::json()}};
}

TableRow profileRow(const Profile& profile, bool active) {
    return {active ? "*" : "", profile.name, profile.serverUrl, orDash(profile.workspaceId)};
}

bool isActive(const Profile& profile, const std::optional<std::string>& activeName) {
    return activeName && *activeName == profile.name;
}

}  // namespace

void renderProfile(const OutputWriter& writer, const Profile& profile, bool active) {
    if (writer.isJson()) {
        writer.writeJson(toCompactJson(profileJson(profile, active)));
    } else if (writer.isQuiet()) {
        writer.writeJson(profile.name + '\n');
    } else {
        writer.printTable(kHeaders, {profileRow(profile, active)});
    }
}

void renderProfiles(const OutputWriter& writer, const std::vector<Profile>& profiles,
                    const std::optional<std::string>& activeName) {
    if (writer.isJson()) {
        nlohmann::json list = nlohmann::json::array();
        for (const Profile& profile : profiles) {
            list.push_back(profileJson(profile, isActive(profile, activeName)));
        }
        writer.writeJson(toCompactJson(list));
    } else if (writer.isQuiet()) {
        for (const Profile& profile : profiles) {
            writer.writeJson(profile.name + '\n');
        }
    } else {
        std::vector<TableRow> rows;
        rows.reserve(profiles.size());
        for (const Profile& profile : profiles) {
            rows.push_back(profileRow(profile, isActive(profile, activeName)));
        }
        writer.printTable(kHeaders, rows);
    }
}

}  // namespace velmora::velm::output
