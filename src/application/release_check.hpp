#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "application/port/http_transport.hpp"
#include "records/release_check_result.hpp"

namespace velmora::velm::application {

/// Where the manifest of the newest client lives on the release server unless --manifest-path
/// names another.
inline constexpr std::string_view kDefaultManifestPath = "/velm/latest.json";

/// The platform this client was built for, as the release manifest names artifacts.
#if defined(_WIN32)
inline constexpr std::string_view kClientOs = "windows";
#else
inline constexpr std::string_view kClientOs = "linux";
#endif
#if defined(__aarch64__)
inline constexpr std::string_view kClientArch = "arm64";
#else
inline constexpr std::string_view kClientArch = "amd64";
#endif

/// Major, minor and patch of a release; pre-release and build parts are not kept.
struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    auto operator<=>(const SemanticVersion&) const = default;
};

/// Reads "X.Y.Z", ignoring everything from the first "-" or "+". Each part is decimal digits
/// (a leading "-" is tolerated only before a zero value) and fits a 32-bit int. Empty when the
/// text is not such a version.
std::optional<SemanticVersion> parseSemanticVersion(std::string_view text);

/// The release origin: --release-server when non-empty, else the environment's
/// VELM_RELEASE_SERVER_URL when non-empty, else the built-in origin. Unvalidated.
std::string releaseServerOrigin(std::optional<std::string_view> option,
                                const char* environmentValue);

/// Downloads the manifest at `manifestPath`, validates it and compares its version with this
/// client's. Throws std::invalid_argument for a bad path, ApiError for a status outside 200-299
/// and std::runtime_error for every manifest fault. Nothing but the manifest is downloaded.
records::ReleaseCheckResult fetchReleaseCheck(port::HttpTransport& transport,
                                              std::string_view manifestPath);

}  // namespace velmora::velm::application
