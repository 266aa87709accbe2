#include "output/deployment_renderers.hpp"

#include <optional>
#include <string>
#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::DeploymentAgent;
using records::DeploymentTarget;
using records::EnrollmentToken;

const ColumnTable<DeploymentAgent> kAgents{{
    {"ID", [](const DeploymentAgent& a) { return a.id; }},
    {"NAME", [](const DeploymentAgent& a) { return a.name; }},
    {"STATUS", [](const DeploymentAgent& a) { return a.status; }},
    {"VERSION", [](const DeploymentAgent& a) { return orDash(a.agentVersion); }},
    {"LAST SEEN", [](const DeploymentAgent& a) { return orDash(a.lastSeenAt); }},
    {"CERTIFICATE EXPIRES",
     [](const DeploymentAgent& a) { return orDash(a.certificateExpiresAt); }},
}};

// The token is its own quiet form: it is shown once and cannot be read back.
const ColumnTable<EnrollmentToken> kEnrollmentToken{
    {
        {"EXPIRES", [](const EnrollmentToken& t) { return t.expiresAt; }},
        {"TOKEN", [](const EnrollmentToken& t) { return t.token; }},
    },
    [](const EnrollmentToken& t) { return t.token; },
};

// A target's own table also shows its revision; the list leaves it out.
ColumnTable<DeploymentTarget> targetTable(bool withRevision) {
    ColumnTable<DeploymentTarget> table{{
        {"ID", [](const DeploymentTarget& t) { return t.id; }},
        {"NAME", [](const DeploymentTarget& t) { return t.name; }},
        {"REFERENCE", [](const DeploymentTarget& t) { return t.referenceName; }},
        {"KIND", [](const DeploymentTarget& t) { return t.targetKind; }},
        {"STRATEGY", [](const DeploymentTarget& t) { return t.updateStrategy; }},
        {"AGENT", [](const DeploymentTarget& t) { return orDash(t.agentId); }},
    }};
    if (withRevision) {
        table.columns.push_back(
            {"REVISION", [](const DeploymentTarget& t) { return std::to_string(t.revision); }});
    }
    table.columns.push_back(
        {"ENABLED", [](const DeploymentTarget& t) { return yesNo(t.enabled); }});
    return table;
}

const ColumnTable<DeploymentTarget> kTarget = targetTable(true);
const ColumnTable<DeploymentTarget> kTargets = targetTable(false);

}  // namespace

StreamedListPrinter<DeploymentAgent> deploymentAgentsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<DeploymentAgent>(writer, kAgents);
}

void renderEnrollmentToken(const OutputWriter& writer, const EnrollmentToken& token,
                           std::string_view json) {
    renderDetail(writer, token, json, kEnrollmentToken,
                 [&] { writer.writeLine("Store this token now; it cannot be retrieved again."); });
}

void renderDeploymentTarget(const OutputWriter& writer, const DeploymentTarget& target,
                            std::string_view json) {
    renderDetail(writer, target, json, kTarget,
                 [&] { writer.writeLine("\nConfiguration: " + target.configuration); });
}

StreamedListPrinter<DeploymentTarget> deploymentTargetsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<DeploymentTarget>(writer, kTargets);
}

}  // namespace velmora::velm::output
