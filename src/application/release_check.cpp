#include "application/release_check.hpp"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/port/api_error.hpp"

namespace velmora::velm::application {
namespace {

using nlohmann::json;

constexpr std::string_view kHttpsScheme = "https://";

std::optional<int> parseVersionPart(std::string_view part) {
    if (part.starts_with('-')) {
        part.remove_prefix(1);
        // A minus sign is only tolerated in front of a value that is not negative after all.
        if (part.find_first_not_of('0') != std::string_view::npos) {
            return std::nullopt;
        }
    }
    if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size()) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void invalidManifest(const std::string& problem) {
    throw std::runtime_error("Velm release manifest " + problem);
}

/// A member that must be a non-empty string.
std::string requiredString(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() ||
        found->get_ref<const std::string&>().empty()) {
        invalidManifest(std::string("is missing ") + key);
    }
    return found->get<std::string>();
}

/// An optional string member. An entry that is not an object, or a member of another type, is
/// the JSON library's type error: such a manifest is not worth a message of its own.
std::string optionalString(const json& entry, const char* key) {
    return entry.value(key, std::string());
}

bool usesHttps(const std::string& url) {
    return url.starts_with(kHttpsScheme);
}

bool isLowerHexDigest(const std::string& digest) {
    return digest.size() == 64 && digest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

records::ReleaseArtifact chooseArtifact(const json& manifest) {
    const auto artifacts = manifest.find("artifacts");
    if (artifacts == manifest.end() || !artifacts->is_array()) {
        invalidManifest("is missing artifacts");
    }
    for (const json& entry : *artifacts) {
        if (optionalString(entry, "os") != kClientOs ||
            optionalString(entry, "arch") != kClientArch) {
            continue;
        }
        records::ReleaseArtifact artifact{.os = std::string(kClientOs),
                                          .arch = std::string(kClientArch),
                                          .url = requiredString(entry, "url"),
                                          .sha256 = requiredString(entry, "sha256"),
                                          .signatureUrl = optionalString(entry, "signatureUrl"),
                                          .sbomUrl = optionalString(entry, "sbomUrl")};
        if (!usesHttps(artifact.url)) {
            invalidManifest("artifact URL must use HTTPS");
        }
        if (!artifact.signatureUrl.empty() && !usesHttps(artifact.signatureUrl)) {
            invalidManifest("signature URL must use HTTPS");
        }
        if (!artifact.sbomUrl.empty() && !usesHttps(artifact.sbomUrl)) {
            invalidManifest("SBOM URL must use HTTPS");
        }
        if (!isLowerHexDigest(artifact.sha256)) {
            invalidManifest("contains an invalid SHA-256 digest");
        }
        return artifact;
    }
    invalidManifest("has no artifact for " + std::string(kClientOs) + "-" +
                    std::string(kClientArch));
}

SemanticVersion readVersion(std::string_view text) {
    const auto version = parseSemanticVersion(text);
    if (!version) {
        invalidManifest("contains an invalid semantic version");
    }
    return *version;
}

}  // namespace

std::optional<SemanticVersion> parseSemanticVersion(std::string_view text) {
    text = text.substr(0, text.find_first_of("-+"));
    std::vector<int> parts;
    while (parts.size() <= 3) {
        const std::size_t dot = text.find('.');
        const auto part = parseVersionPart(text.substr(0, dot));
        if (!part) {
            return std::nullopt;
        }
        parts.push_back(*part);
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    if (parts.size() != 3) {
        return std::nullopt;
    }
    return SemanticVersion{parts[0], parts[1], parts[2]};
}

std::string releaseServerOrigin(std::optional<std::string_view> option,
                                const char* environmentValue) {
    if (option && !option->empty()) {
        return std::string(*option);
    }
    if (environmentValue != nullptr && *environmentValue != '\0') {
        return environmentValue;
    }
    return VELM_DEFAULT_RELEASE_URL;
}

records::ReleaseCheckResult fetchReleaseCheck(port::HttpTransport& transport,
                                              std::string_view manifestPath) {
    if (!manifestPath.starts_with('/') ||
        manifestPath.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("release manifest path must be an absolute HTTP path");
    }
    const port::HttpTransportResponse response =
        transport.send({.method = port::HttpMethod::GET,
                        .path = std::string(manifestPath),
                        .headers = {{"Accept", "application/json"}},
                        .body = {}});
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw ApiError(port::withFailure("Velm release server returned HTTP " +
                                             std::to_string(response.statusCode),
                                         response),
                       response.statusCode, response.body);
    }
    const json manifest = json::parse(response.body, nullptr, false);
    if (!manifest.is_object()) {
        throw std::runtime_error("Velm release server returned an invalid manifest");
    }
    records::ReleaseCheckResult result;
    result.currentVersion = VELM_VERSION;
    result.latestVersion = requiredString(manifest, "version");
    result.publishedAt = requiredString(manifest, "publishedAt");
    result.artifact = chooseArtifact(manifest);
    result.updateAvailable = readVersion(result.latestVersion) > readVersion(result.currentVersion);
    return result;
}

}  // namespace velmora::velm::application
