#include "output/release_renderers.hpp"

#include <nlohmann/json.hpp>

#include "output/table_cells.hpp"

namespace velmora::velm::output {

void renderReleaseCheck(const OutputWriter& writer, const records::ReleaseCheckResult& result) {
    const auto& artifact = result.artifact;
    if (writer.isJson()) {
        const nlohmann::json document = {{"currentVersion", result.currentVersion},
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
        writer.writeJson(toCompactJson(document));
        return;
    }
    if (writer.isQuiet()) {
        // Scripts capture the bare version, so it is written even though --quiet hides lines.
        writer.writeJson(result.latestVersion);
        return;
    }
    writer.printTable({"CURRENT", "LATEST", "UPDATE AVAILABLE", "PLATFORM", "PUBLISHED"},
                      {{result.currentVersion, result.latestVersion, yesNo(result.updateAvailable),
                        artifact.os + "-" + artifact.arch, result.publishedAt}});
    if (result.updateAvailable) {
        writer.writeLine("");
        writer.writeLine("Download: " + artifact.url);
        writer.writeLine("SHA-256: " + artifact.sha256);
    }
}

}  // namespace velmora::velm::output
