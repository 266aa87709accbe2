#include "output/release_renderers.hpp"

#include <nlohmann/json.hpp>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::ReleaseCheckResult;

const ColumnTable<ReleaseCheckResult> kRelease{{
    {"CURRENT", [](const ReleaseCheckResult& r) { return r.currentVersion; }},
    {"LATEST", [](const ReleaseCheckResult& r) { return r.latestVersion; }},
    {"UPDATE AVAILABLE", [](const ReleaseCheckResult& r) { return yesNo(r.updateAvailable); }},
    {"PLATFORM", [](const ReleaseCheckResult& r) { return r.artifact.os + "-" + r.artifact.arch; }},
    {"PUBLISHED", [](const ReleaseCheckResult& r) { return r.publishedAt; }},
}};

nlohmann::json releaseJson(const ReleaseCheckResult& result) {
    const auto& artifact = result.artifact;
    return {{"currentVersion", result.currentVersion},
            {"latestVersion", result.latestVersion},
            {"publishedAt", result.publishedAt},
            {"updateAvailable", result.updateAvailable},
            {"artifact",
             {{"os", artifact.os},
              {"arch", artifact.arch},
              {"url", artifact.url},
              {"sha256", artifact.sha256},
              {"signatureUrl", artifact.signatureUrl},
              {"sbomUrl", artifact.sbomUrl}}}};
}

}  // namespace

void renderReleaseCheck(const OutputWriter& writer, const ReleaseCheckResult& result) {
    if (writer.isQuiet() && !writer.isJson()) {
        // Scripts capture the bare version, so it is written even though --quiet hides lines.
        writer.writeText(result.latestVersion);
        return;
    }
    renderDetail(writer, result, toCompactJson(releaseJson(result)), kRelease, [&] {
        if (result.updateAvailable) {
            writer.writeLine("");
            writer.writeLine("Download: " + result.artifact.url);
            writer.writeLine("SHA-256: " + result.artifact.sha256);
        }
    });
}

}  // namespace velmora::velm::output
