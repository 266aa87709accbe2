#include "output/deployment_renderers.hpp"

#include <optional>
#include <string>
#include "output/table_cells.hpp"

namespace velmora::velm::output {
namespace {

using records::DeploymentAgent;
using records::DeploymentTarget;
using records::EnrollmentToken;

template <typename Record, typename MakeRow>
void renderList(const OutputWriter& writer, const std::vector<Record>& records,
                const TableRow& headers, MakeRow makeRow, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        for (const Record& record : records) {
            writer.writeJson(record.id + '\n');
        }
    } else {
        std::vector<TableRow> rows;
        rows.reserve(records.size());
        for (const Record& record : records) {
            rows.push_back(makeRow(record));
        }
        writer.printTable(headers, rows);
    }
}

}  // namespace

void renderDeploymentAgents(const OutputWriter& writer, const std::vector<DeploymentAgent>& agents,
                            std::string_view json) {
    renderList(
        writer, agents, {"ID", "NAME", "STATUS", "VERSION", "LAST SEEN", "CERTIFICATE EXPIRES"},
        [](const DeploymentAgent& agent) -> TableRow {
            return {agent.id,
                    agent.name,
                    agent.status,
                    orDash(agent.agentVersion),
                    orDash(agent.lastSeenAt),
                    orDash(agent.certificateExpiresAt)};
        },
        json);
}

void renderEnrollmentToken(const OutputWriter& writer, const EnrollmentToken& token,
                           std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(token.token + '\n');
    } else {
        writer.printTable({"EXPIRES", "TOKEN"}, {{token.expiresAt, token.token}});
        writer.writeLine("Store this token now; it cannot be retrieved again.");
    }
}

void renderDeploymentTarget(const OutputWriter& writer, const DeploymentTarget& target,
                            std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(target.id + '\n');
    } else {
        writer.printTable(
            {"ID", "NAME", "REFERENCE", "KIND", "STRATEGY", "AGENT", "REVISION", "ENABLED"},
            {{target.id, target.name, target.referenceName, target.targetKind,
              target.updateStrategy, orDash(target.agentId), std::to_string(target.revision),
              yesNo(target.enabled)}});
        writer.writeLine("\nConfiguration: " + target.configuration);
    }
}

void renderDeploymentTargets(const OutputWriter& writer,
                             const std::vector<DeploymentTarget>& targets, std::string_view json) {
    renderList(
        writer, targets, {"ID", "NAME", "REFERENCE", "KIND", "STRATEGY", "AGENT", "ENABLED"},
        [](const DeploymentTarget& target) -> TableRow {
            return {target.id,
                    target.name,
                    target.referenceName,
                    target.targetKind,
                    target.updateStrategy,
                    orDash(target.agentId),
                    yesNo(target.enabled)};
        },
        json);
}

}  // namespace velmora::velm::output
