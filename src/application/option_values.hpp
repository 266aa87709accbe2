#pragma once

#include <array>
#include <string_view>

namespace velmora::velm::application {

// The values enumerated options accept, as the service spells them. The commands check a value
// against these (parseEnumOption) and completion offers them.
inline constexpr std::array<std::string_view, 2> kRegistryVisibilities = {"PRIVATE", "PUBLIC"};
inline constexpr std::array<std::string_view, 2> kQuotaPolicies = {"DELETE_OLDER_IMAGES", "BLOCK"};
inline constexpr std::array<std::string_view, 2> kRegistryPermissions = {"PULL", "PUSH"};
inline constexpr std::array<std::string_view, 3> kTargetKinds = {"MACHINE", "CONTAINER", "SWARM"};
inline constexpr std::array<std::string_view, 4> kUpdateStrategies = {
    "DOCKER_COMPOSE", "DOCKER_CONTAINER", "DOCKER_SWARM", "DOCKER_STACK"};

}  // namespace velmora::velm::application
