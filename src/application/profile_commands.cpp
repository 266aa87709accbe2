#include "application/profile_commands.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "application/confirmed_change.hpp"
#include "application/prompts.hpp"
#include "output/output_writer.hpp"
#include "output/profile_renderers.hpp"

namespace velmora::velm::application {
namespace {

bool isActive(const application::ProfileService& profiles, const std::string& name) {
    const auto active = profiles.activeProfileName();
    return active && *active == name;
}

void printProfile(const CommandContext& context, const records::Profile& profile) {
    const application::ProfileService& profiles = context.dependencies.profileService;
    output::renderProfile(context.writer, profile, isActive(profiles, profile.name));
}

}  // namespace

int profileList(const CommandContext& context) {
    const application::ProfileService& profiles = context.dependencies.profileService;
    output::renderProfiles(context.writer, profiles.listProfiles(), profiles.activeProfileName());
    return 0;
}

int profileShow(const CommandContext& context) {
    std::optional<std::string> name;
    if (const auto selected = context.command.option("profile")) {
        name = std::string(*selected);
    }
    printProfile(context, context.dependencies.profileService.resolveProfile(name));
    return 0;
}

int profileCreate(const CommandContext& context) {
    printProfile(context, context.dependencies.profileService.createProfile(
                              std::string(context.operand(0)),
                              std::string(requiredOption(context.command, "server"))));
    return 0;
}

int profileUse(const CommandContext& context) {
    const std::string name(context.operand(0));
    context.dependencies.profileService.useProfile(name);
    context.writer.writeOutcome({{"active", true}, {"profile", name}}, "Active profile: " + name);
    return 0;
}

int profileDelete(const CommandContext& context) {
    const std::string name(context.operand(0));
    return runConfirmedChange(
        context, "Delete profile '" + name + "'?", "Profile deletion cancelled", [&] {
            context.dependencies.profileService.deleteProfile(name);
            return ChangeOutcome{{{"deleted", true}, {"profile", name}}, "Deleted profile " + name};
        });
}

}  // namespace velmora::velm::application
