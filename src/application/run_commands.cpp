#include "application/run_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/run_log_follower.hpp"
#include "application/selection.hpp"
#include "application/session.hpp"
#include "output/output_writer.hpp"
#include "output/run_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;
using port::Execution;

/// The list's JSON form is rebuilt from the decoded runs, so that it has the same members
/// whichever of the two list operations answered and whatever else the service sent.
std::string runListJson(const std::vector<Execution>& runs) {
    nlohmann::json list = nlohmann::json::array();
    for (const Execution& run : runs) {
        list.push_back(
            {{"completedAt", run.completedAt},
             {"errorMessage", run.errorMessage},
             {"executionNumber",
              run.executionNumber ? nlohmann::json(*run.executionNumber) : nlohmann::json()},
             {"id", run.id},
             {"pipelineId", run.pipelineId},
             {"pipelineName", run.pipelineName},
             {"startedAt", run.startedAt},
             {"status", run.status}});
    }
    return output::toCompactJson(list);
}

int listRuns(port::VelmoraGateway& gateway, const cli::ParsedCommand& command,
             const output::OutputWriter& writer) {
    std::vector<Execution> runs;
    if (const auto pipeline = command.option("pipeline")) {
        runs = gateway.listPipelineExecutions(resolvePipeline(gateway, *pipeline).id).value;
    } else {
        runs = gateway.listExecutions().value;
    }
    output::renderExecutions(writer, runs, runListJson(runs));
    return 0;
}

/// Runs are named by identifier among the workspace's recent runs only.
std::string resolveRunId(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listExecutions().value, selector, "run").id;
}

}  // namespace

int runExecutionCommand(CliApplication& application, const cli::ParsedCommand& command,
                        const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    const config::ResolvedClientConfig session = application.resolveSession(command, true);
    requireAccessToken(session.config);
    const auto gateway = application.acquireGateway(session.config);
    if (command.id == CommandId::RunList) {
        return listRuns(*gateway, command, writer);
    }
    const std::string runId = resolveRunId(*gateway, command.operand(0));
    switch (command.id) {
        case CommandId::RunShow: {
            const auto run = gateway->getExecution(runId);
            output::renderExecution(writer, run.value, run.rawJson);
            return 0;
        }
        case CommandId::RunLogs: {
            if (command.hasFlag("follow")) {
                followExecutionLogs(*gateway, runId, writer, application.dependencies().sleeper);
            } else {
                const auto logs = gateway->getExecutionLogs(runId);
                output::renderLogEntries(writer, logs.value, logs.rawJson, 0);
            }
            return 0;
        }
        case CommandId::RunReports: {
            const auto reports = gateway->getExecutionTestReports(runId);
            output::renderTestReports(writer, reports.value, reports.rawJson);
            return 0;
        }
        case CommandId::RunCancel:
            gateway->stopExecution(runId);
            writer.writeOutcome({{"cancellationRequested", true}, {"id", runId}},
                                "Cancellation requested for run " + runId);
            return 0;
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
