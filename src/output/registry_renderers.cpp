#include "output/registry_renderers.hpp"

#include <optional>
#include <string>
#include "output/table_cells.hpp"

namespace velmora::velm::output {
namespace {

using records::Registry;
using records::RegistryCleanupResult;
using records::RegistryRepository;
using records::RegistryToken;

std::string joinedOrDash(const std::vector<std::string>& values) {
    return values.empty() ? "-" : joinWithCommas(values);
}

std::string quietName(const TableRow& row) {
    std::string name = row[0];
    if (row[1] != "-") {
        name += '/' + row[1];
    }
    if (row[2] != "-") {
        name += ':' + row[2];
    }
    return name;
}

TableRow tokenRow(const RegistryToken& token) {
    return {token.id,
            token.name,
            token.prefix,
            joinWithCommas(token.permissions),
            orDash(token.expiresAt),
            orDash(token.revokedAt)};
}

}  // namespace

void renderRegistry(const OutputWriter& writer, const Registry& registry, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(registry.id + '\n');
    } else {
        writer.printTable(
            {"ID", "REPOSITORY", "VISIBILITY", "STATUS", "USAGE", "QUOTA", "QUOTA POLICY"},
            {{registry.id, registry.repository, registry.visibility, registry.status,
              std::to_string(registry.logicalUsageBytes), std::to_string(registry.quotaBytes),
              orDash(registry.quotaExceededPolicy)}});
    }
}

void renderRegistryRepositories(const OutputWriter& writer,
                                const std::vector<RegistryRepository>& repositories,
                                std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    std::vector<TableRow> rows;
    for (const RegistryRepository& repository : repositories) {
        const std::string component = orDash(repository.component);
        if (repository.artifacts.empty()) {
            rows.push_back({repository.repository, component, "-", "-", "0", "-"});
        }
        for (const auto& artifact : repository.artifacts) {
            rows.push_back({repository.repository, component, orDash(artifact.tag), artifact.digest,
                            std::to_string(artifact.sizeBytes), orDash(artifact.pushedAt)});
        }
    }
    if (writer.isQuiet()) {
        for (const TableRow& row : rows) {
            writer.writeJson(quietName(row) + '\n');
        }
        return;
    }
    writer.printTable({"REPOSITORY", "COMPONENT", "TAG", "DIGEST", "SIZE", "PUSHED"}, rows);
}

void renderRegistryCleanup(const OutputWriter& writer, const RegistryCleanupResult& result,
                           std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        for (const auto& image : result.images) {
            writer.writeJson(image.digest + '\n');
        }
        return;
    }
    writer.writeLine(
        (result.applied ? "Deleted " : "Would delete ") + std::to_string(result.images.size()) +
        " of " + std::to_string(result.totalImages) + " image(s); " +
        std::to_string(result.protectedImages) + " protected. Usage " +
        std::to_string(result.usageBytes) + " -> " + std::to_string(result.projectedUsageBytes) +
        " of " + std::to_string(result.quotaBytes) + " bytes.");
    if (result.images.empty()) {
        return;
    }
    std::vector<TableRow> rows;
    for (const auto& image : result.images) {
        rows.push_back({image.repository, joinedOrDash(image.tags), image.digest, image.pushedAt});
    }
    writer.printTable({"REPOSITORY", "TAGS", "DIGEST", "PUSHED"}, rows);
}

void renderRegistryTokens(const OutputWriter& writer, const std::vector<RegistryToken>& tokens,
                          std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    std::vector<TableRow> rows;
    for (const RegistryToken& token : tokens) {
        if (writer.isQuiet()) {
            writer.writeJson(token.id + '\n');
        } else {
            TableRow row = tokenRow(token);
            row.push_back(orDash(token.lastUsedAt));
            rows.push_back(std::move(row));
        }
    }
    if (!writer.isQuiet()) {
        writer.printTable(
            {"ID", "NAME", "PREFIX", "PERMISSIONS", "EXPIRES", "REVOKED", "LAST USED"}, rows);
    }
}

void renderCreatedRegistryToken(const OutputWriter& writer, const RegistryToken& token,
                                std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(token.secret.value_or(token.id) + '\n');
    } else {
        writer.printTable({"ID", "NAME", "PREFIX", "PERMISSIONS", "EXPIRES", "REVOKED"},
                          {tokenRow(token)});
        if (token.secret) {
            writer.writeLine("");
            writer.writeLine("Token (shown once): " + *token.secret);
        }
    }
}

}  // namespace velmora::velm::output
