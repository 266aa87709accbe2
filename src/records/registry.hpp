/*
 * Value types for a registry, its images, artifacts and tokens, and for the changes a caller can
 * ask for. The nested records form trees held by value: a repository owns its artifacts, a cleanup
 * result its images. Sizes and counts are unsigned 64-bit and start at zero, so a difference such
 * as quota minus usage wraps around when usage is the larger and needs a comparison first.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::velm::records {

struct Registry {
    std::string id;
    std::string projectId;
    std::string ownerHandle;
    std::string projectSlug;
    std::string repository;
    std::string visibility;
    std::string status;
    std::uint64_t quotaBytes = 0;
    std::uint64_t logicalUsageBytes = 0;
    std::string quotaExceededPolicy;
    std::string created;
    std::string updated;

    bool operator==(const Registry&) const = default;
};

struct RegistryImage {
    std::string repository;
    std::string digest;
    std::vector<std::string> tags;
    std::string pushedAt;

    bool operator==(const RegistryImage&) const = default;
};

struct RegistryCleanupResult {
    bool applied = false;
    std::uint64_t usageBytes = 0;
    std::uint64_t projectedUsageBytes = 0;
    std::uint64_t quotaBytes = 0;
    std::uint64_t totalImages = 0;
    std::uint64_t protectedImages = 0;
    std::vector<RegistryImage> images;

    bool operator==(const RegistryCleanupResult&) const = default;
};

struct RegistryArtifact {
    std::string digest;
    std::string tag;
    std::string mediaType;
    std::uint64_t sizeBytes = 0;
    std::string pushedAt;

    bool operator==(const RegistryArtifact&) const = default;
};

struct RegistryRepository {
    std::string repository;
    std::string component;
    std::vector<RegistryArtifact> artifacts;

    bool operator==(const RegistryRepository&) const = default;
};

struct RegistryToken {
    std::string id;
    std::string name;
    std::string prefix;
    std::vector<std::string> permissions;
    // The times stay optional text, so an absent one differs from an empty string, in comparisons
    // too.
    std::optional<std::string> expiresAt;
    std::optional<std::string> revokedAt;
    std::optional<std::string> lastUsedAt;
    std::string created;
    /// Only in the reply that creates the token.
    std::optional<std::string> secret;

    bool operator==(const RegistryToken&) const = default;
};

/// Only the present fields are sent; at least one must be present.
struct RegistryUpdate {
    // The type does not enforce that minimum: a default-constructed update has no field set, so
    // the caller has to check. A quota of 0 still counts as present.
    std::optional<std::string> visibility;
    std::optional<std::string> quotaExceededPolicy;
    std::optional<std::uint64_t> quotaBytes;

    bool operator==(const RegistryUpdate&) const = default;
};

// Shares name, permissions and expiry with RegistryToken, but has no id, prefix or secret.
struct RegistryTokenDraft {
    std::string name;
    std::vector<std::string> permissions;
    std::optional<std::string> expiresAt;

    bool operator==(const RegistryTokenDraft&) const = default;
};

}  // namespace velmora::velm::records
