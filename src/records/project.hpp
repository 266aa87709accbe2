/*
 * Value types for projects, repository listings, actions with their outputs, and a partial change
 * to a project. Containers own their elements by value, and equality is member by member, so two
 * trees with the same entries in another order differ. The optional members keep "not given" apart
 * from an empty string, a zero or false.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::velm::records {

struct Project {
    std::string id;
    std::string name;
    std::optional<std::string> repositoryId;
    std::optional<std::string> gitRepositoryUrl;
    std::optional<std::string> gitRepositoryStatus;
    bool gitRepositoryEnabled = false;
    bool gitRepositoryInitialized = false;

    bool operator==(const Project&) const = default;
};

struct RepositoryTreeEntry {
    std::string name;
    std::string path;
    std::string type;
    /// Absent unless the service sent a non-negative integer.
    std::optional<std::uint64_t> size;

    bool operator==(const RepositoryTreeEntry&) const = default;
};

struct RepositoryTree {
    std::vector<RepositoryTreeEntry> entries;

    bool operator==(const RepositoryTree&) const = default;
};

struct ActionOutput {
    std::string name;
    std::string type;
    std::string description;

    bool operator==(const ActionOutput&) const = default;
};

struct Action {
    std::string code;
    std::string displayName;
    std::string description;
    std::string icon;
    std::string category;
    std::string formId;
    std::vector<ActionOutput> outputs;

    bool operator==(const Action&) const = default;
};

/// Only the present fields are sent; an update with none is the empty object.
struct ProjectUpdate {
    // Presence decides, not content: an empty string or a false set here is still a present field
    // and is sent, while a default-constructed update has none.
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> prValidationPipelineId;
    std::optional<bool> requirePullRequest;
    std::optional<bool> requireOrvikFindingsResolved;

    bool operator==(const ProjectUpdate&) const = default;
};

}  // namespace velmora::velm::records
