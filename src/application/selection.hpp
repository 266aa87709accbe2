#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "application/port/velmora_gateway.hpp"

namespace velmora::velm::application {

/// The fields a user may name a record of each kind by. Runs are named by identifier only, and
/// an empty selector matches every run.
inline std::array<std::string_view, 2> selectionKeys(const port::Action& r) {
    return {r.code, r.displayName};
}
inline std::array<std::string_view, 2> selectionKeys(const port::DeploymentAgent& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const port::DeploymentTarget& r) {
    return {r.id, r.referenceName, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const port::Organization& r) {
    return {r.id, r.slug, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const port::Pipeline& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const port::Project& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const port::RegistryToken& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const port::SecretGroup& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const port::Team& r) {
    return {r.id, r.slug, r.name};
}
inline std::array<std::string_view, 4> selectionKeys(const port::TeamMember& r) {
    return {r.userId, r.email, r.handle, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const port::VariableGroup& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const port::Workspace& r) {
    return {r.id, r.slug, r.name};
}

template <typename Record>
bool matchesSelector(const Record& record, std::string_view selector) {
    for (std::string_view key : selectionKeys(record)) {
        if (key == selector) {
            return true;
        }
    }
    return false;
}

inline bool matchesSelector(const port::Execution& run, std::string_view selector) {
    return selector.empty() || run.id == selector;
}

/// The one record that the selector names exactly (byte for byte) in one of its key fields.
/// None: "<label> not found: <selector>"; several: "<label> name is ambiguous; use its ID: ...".
template <typename Record>
Record selectOne(const std::vector<Record>& records, std::string_view selector,
                 std::string_view label) {
    const Record* found = nullptr;
    for (const Record& record : records) {
        if (!matchesSelector(record, selector)) {
            continue;
        }
        if (found != nullptr) {
            throw std::invalid_argument(std::string(label) +
                                        " name is ambiguous; use its ID: " + std::string(selector));
        }
        found = &record;
    }
    if (found == nullptr) {
        throw std::invalid_argument(std::string(label) + " not found: " + std::string(selector));
    }
    return *found;
}

port::Organization resolveOrganization(port::VelmoraGateway& gateway, std::string_view selector);
port::Pipeline resolvePipeline(port::VelmoraGateway& gateway, std::string_view selector);
port::Project resolveProject(port::VelmoraGateway& gateway, std::string_view selector);
port::SecretGroup resolveSecretGroup(port::VelmoraGateway& gateway, std::string_view selector);
port::VariableGroup resolveVariableGroup(port::VelmoraGateway& gateway, std::string_view selector);

}  // namespace velmora::velm::application
