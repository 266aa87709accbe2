#include "application/profile_commands.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "application/prompts.hpp"
#include "output/output_writer.hpp"
#include "output/profile_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

bool isActive(const config::ProfileService& profiles, const std::string& name) {
    const auto active = profiles.activeProfileName();
    return active && *active == name;
}

}  // namespace

int runProfileCommand(CliApplication& application, const cli::ParsedCommand& command,
                      const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    config::ProfileService& profiles = application.dependencies().profileService;
    switch (command.id) {
        case CommandId::ProfileList:
            output::renderProfiles(writer, profiles.listProfiles(), profiles.activeProfileName());
            return 0;
        case CommandId::ProfileShow: {
            std::optional<std::string> name;
            if (const auto selected = command.option("profile")) {
                name = std::string(*selected);
            }
            const auto profile = profiles.resolveProfile(name);
            output::renderProfile(writer, profile, isActive(profiles, profile.name));
            return 0;
        }
        case CommandId::ProfileCreate: {
            const auto profile = profiles.createProfile(
                std::string(command.operand(0)), std::string(requiredOption(command, "server")));
            output::renderProfile(writer, profile, isActive(profiles, profile.name));
            return 0;
        }
        case CommandId::ProfileUse: {
            const std::string name(command.operand(0));
            profiles.useProfile(name);
            writer.writeOutcome({{"active", true}, {"profile", name}}, "Active profile: " + name);
            return 0;
        }
        case CommandId::ProfileDelete: {
            const std::string name(command.operand(0));
            if (!confirmDestructive(command, streams.in, streams.err,
                                    "Delete profile '" + name + "'?")) {
                writer.writeLine("Profile deletion cancelled");
                return 0;
            }
            profiles.deleteProfile(name);
            writer.writeOutcome({{"deleted", true}, {"profile", name}}, "Deleted profile " + name);
            return 0;
        }
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
