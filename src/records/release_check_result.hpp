#pragma once

#include <string>

namespace velmora::velm::records {

/// The download of one platform named by a release manifest.
struct ReleaseArtifact {
    std::string os;
    std::string arch;
    std::string url;
    std::string sha256;
    /// Empty when the manifest names none.
    std::string signatureUrl;
    std::string sbomUrl;

    bool operator==(const ReleaseArtifact&) const = default;
};

/// What the release check found: the client's version against the newest release.
struct ReleaseCheckResult {
    std::string currentVersion;
    std::string latestVersion;
    std::string publishedAt;
    bool updateAvailable = false;
    ReleaseArtifact artifact;

    bool operator==(const ReleaseCheckResult&) const = default;
};

}  // namespace velmora::velm::records
