#include "output/registry_renderers.hpp"

#include <string>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Registry;
using records::RegistryArtifact;
using records::RegistryCleanupResult;
using records::RegistryImage;
using records::RegistryRepository;
using records::RegistryToken;

const ColumnTable<Registry> kRegistry{{
    {"ID", [](const Registry& r) { return r.id; }},
    {"REPOSITORY", [](const Registry& r) { return r.repository; }},
    {"VISIBILITY", [](const Registry& r) { return r.visibility; }},
    {"STATUS", [](const Registry& r) { return r.status; }},
    {"USAGE", [](const Registry& r) { return std::to_string(r.logicalUsageBytes); }},
    {"QUOTA", [](const Registry& r) { return std::to_string(r.quotaBytes); }},
    {"QUOTA POLICY", [](const Registry& r) { return orDash(r.quotaExceededPolicy); }},
}};

/// One line of the repositories' list: a stored artifact, or a repository that has none.
struct ArtifactLine {
    const RegistryRepository* repository;
    const RegistryArtifact* artifact;
};

std::string componentCell(const ArtifactLine& l) {
    return orDash(l.repository->component);
}

std::string tagCell(const ArtifactLine& l) {
    return l.artifact ? orDash(l.artifact->tag) : "-";
}

// repository[/component][:tag], leaving out what the table shows as "-".
std::string artifactName(const ArtifactLine& l) {
    std::string name = l.repository->repository;
    if (const std::string component = componentCell(l); component != "-") {
        name += '/' + component;
    }
    if (const std::string tag = tagCell(l); tag != "-") {
        name += ':' + tag;
    }
    return name;
}

const ColumnTable<ArtifactLine> kArtifacts{
    {
        {"REPOSITORY", [](const ArtifactLine& l) { return l.repository->repository; }},
        {"COMPONENT", componentCell},
        {"TAG", tagCell},
        {"DIGEST",
         [](const ArtifactLine& l) { return l.artifact ? l.artifact->digest : std::string("-"); }},
        {"SIZE",
         [](const ArtifactLine& l) {
             return l.artifact ? std::to_string(l.artifact->sizeBytes) : std::string("0");
         }},
        {"PUSHED",
         [](const ArtifactLine& l) { return l.artifact ? orDash(l.artifact->pushedAt) : "-"; }},
    },
    artifactName,
};

const ColumnTable<RegistryImage> kCleanupImages{
    {
        {"REPOSITORY", [](const RegistryImage& i) { return i.repository; }},
        {"TAGS", [](const RegistryImage& i) { return joinedOrDash(i.tags); }},
        {"DIGEST", [](const RegistryImage& i) { return i.digest; }},
        {"PUSHED", [](const RegistryImage& i) { return i.pushedAt; }},
    },
    [](const RegistryImage& i) { return i.digest; },
};

// The created token's quiet form is its secret, so that scripts can capture it.
const ColumnTable<RegistryToken> kCreatedToken{
    {
        {"ID", [](const RegistryToken& t) { return t.id; }},
        {"NAME", [](const RegistryToken& t) { return t.name; }},
        {"PREFIX", [](const RegistryToken& t) { return t.prefix; }},
        {"PERMISSIONS", [](const RegistryToken& t) { return joinWithCommas(t.permissions); }},
        {"EXPIRES", [](const RegistryToken& t) { return orDash(t.expiresAt); }},
        {"REVOKED", [](const RegistryToken& t) { return orDash(t.revokedAt); }},
    },
    [](const RegistryToken& t) { return t.secret.value_or(t.id); },
};

ColumnTable<RegistryToken> tokensTable() {
    ColumnTable<RegistryToken> table =
        extended(kCreatedToken,
                 {{"LAST USED", [](const RegistryToken& t) { return orDash(t.lastUsedAt); }}});
    table.quietKey = [](const RegistryToken& t) { return t.id; };
    return table;
}

const ColumnTable<RegistryToken> kTokens = tokensTable();

}  // namespace

void renderRegistry(const OutputWriter& writer, const Registry& registry, std::string_view json) {
    renderDetail(writer, registry, json, kRegistry);
}

void renderRegistryRepositories(const OutputWriter& writer,
                                const std::vector<RegistryRepository>& repositories,
                                std::string_view json) {
    std::vector<ArtifactLine> lines;
    for (const RegistryRepository& repository : repositories) {
        if (repository.artifacts.empty()) {
            lines.push_back({&repository, nullptr});
        }
        for (const RegistryArtifact& artifact : repository.artifacts) {
            lines.push_back({&repository, &artifact});
        }
    }
    printHeldList(writer, lines, json, kArtifacts);
}

void renderRegistryCleanup(const OutputWriter& writer, const RegistryCleanupResult& result,
                           std::string_view json) {
    writer.writeLine(
        (result.applied ? "Deleted " : "Would delete ") + std::to_string(result.images.size()) +
        " of " + std::to_string(result.totalImages) + " image(s); " +
        std::to_string(result.protectedImages) + " protected. Usage " +
        std::to_string(result.usageBytes) + " -> " + std::to_string(result.projectedUsageBytes) +
        " of " + std::to_string(result.quotaBytes) + " bytes.");
    // Under the summary, a table only when there are images to name.
    if (result.images.empty() && !writer.isJson()) {
        return;
    }
    printHeldList(writer, result.images, json, kCleanupImages);
}

StreamedListPrinter<RegistryToken> registryTokensPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<RegistryToken>(writer, kTokens);
}

void renderCreatedRegistryToken(const OutputWriter& writer, const RegistryToken& token,
                                std::string_view json) {
    renderDetail(writer, token, json, kCreatedToken, [&] {
        if (token.secret) {
            writer.writeLine("");
            writer.writeLine("Token (shown once): " + *token.secret);
        }
    });
}

}  // namespace velmora::velm::output
