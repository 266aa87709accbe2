#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "application/port/group_gateway.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/port/project_gateway.hpp"
#include "application/port/workspace_gateway.hpp"
#include "application/short_id.hpp"
#include "records/deployment.hpp"
#include "records/registry.hpp"
#include "records/run.hpp"

namespace velmora::velm::application {

/// The fields a user may name a record of each kind by. Runs are named by identifier only, and
/// an empty selector matches every run.
inline std::array<std::string_view, 2> selectionKeys(const records::Action& r) {
    return {r.code, r.displayName};
}
inline std::array<std::string_view, 2> selectionKeys(const records::DeploymentAgent& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const records::DeploymentTarget& r) {
    return {r.id, r.referenceName, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const records::Organization& r) {
    return {r.id, r.slug, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const records::Pipeline& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const records::Project& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const records::RegistryToken& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const records::SecretGroup& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const records::Team& r) {
    return {r.id, r.slug, r.name};
}
inline std::array<std::string_view, 4> selectionKeys(const records::TeamMember& r) {
    return {r.userId, r.email, r.handle, r.name};
}
inline std::array<std::string_view, 2> selectionKeys(const records::VariableGroup& r) {
    return {r.id, r.name};
}
inline std::array<std::string_view, 3> selectionKeys(const records::Workspace& r) {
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

inline bool matchesSelector(const records::Execution& run, std::string_view selector) {
    return selector.empty() || run.id == selector;
}

template <typename Type, typename... Types>
inline constexpr bool isOneOf = (std::is_same_v<Type, Types> || ...);

/// The kinds whose records may also be named by a short id of their identifier (short_id.hpp).
/// Actions have no identifier; team members and registry tokens are named exactly only.
template <typename Record>
inline constexpr bool namedByShortId =
    isOneOf<Record, records::DeploymentAgent, records::DeploymentTarget, records::Execution,
            records::Organization, records::Pipeline, records::Project, records::SecretGroup,
            records::Team, records::VariableGroup, records::Workspace>;

inline std::invalid_argument ambiguousSelection(std::string_view label, std::string_view selector) {
    return std::invalid_argument(std::string(label) +
                                 " name is ambiguous; use its ID: " + std::string(selector));
}

/// The one record that the selector names exactly (byte for byte) in one of its key fields, or
/// failing that, for the kinds namedByShortId, the only one whose identifier begins with it.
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
            throw ambiguousSelection(label, selector);
        }
        found = &record;
    }
    if constexpr (namedByShortId<Record>) {
        if (found == nullptr) {
            const ShortIdMatch<Record> match = matchShortId(records, selector);
            if (match.ambiguous) {
                throw ambiguousSelection(label, selector);
            }
            found = match.record;
        }
    }
    if (found == nullptr) {
        throw std::invalid_argument(std::string(label) + " not found: " + std::string(selector));
    }
    return *found;
}

records::Organization resolveOrganization(port::WorkspaceGateway& gateway,
                                          std::string_view selector);
records::Pipeline resolvePipeline(port::PipelineGateway& gateway, std::string_view selector);
records::Project resolveProject(port::ProjectGateway& gateway, std::string_view selector);
records::SecretGroup resolveSecretGroup(port::GroupGateway& gateway, std::string_view selector);
records::VariableGroup resolveVariableGroup(port::GroupGateway& gateway, std::string_view selector);

}  // namespace velmora::velm::application
