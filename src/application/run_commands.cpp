#include "application/run_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/run_log_follower.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/run_renderers.hpp"

namespace velmora::velm::application {
namespace {

using records::Execution;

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

/// Runs are named by identifier among the workspace's recent runs only.
std::string operandRunId(const CommandContext& context) {
    return selectOne(context.gateway().listExecutions().value, context.operand(0), "run").id;
}

}  // namespace

int runList(const CommandContext& context) {
    port::VelmoraGateway& gateway = context.gateway();
    std::vector<Execution> runs;
    if (const auto pipeline = context.command.option("pipeline")) {
        runs = gateway.listPipelineExecutions(resolvePipeline(gateway, *pipeline).id).value;
    } else {
        runs = gateway.listExecutions().value;
    }
    output::renderExecutions(context.writer, runs, runListJson(runs));
    return 0;
}

int runShow(const CommandContext& context) {
    const auto run = context.gateway().getExecution(operandRunId(context));
    output::renderExecution(context.writer, run.value, run.rawJson);
    return 0;
}

int runLogs(const CommandContext& context) {
    const std::string runId = operandRunId(context);
    if (context.command.hasFlag("follow")) {
        followExecutionLogs(context.gateway(), runId, context.writer,
                            context.dependencies().sleeper);
    } else {
        const auto logs = context.gateway().getExecutionLogs(runId);
        output::renderLogEntries(context.writer, logs.value, logs.rawJson, 0);
    }
    return 0;
}

int runReports(const CommandContext& context) {
    const auto reports = context.gateway().getExecutionTestReports(operandRunId(context));
    output::renderTestReports(context.writer, reports.value, reports.rawJson);
    return 0;
}

int runCancel(const CommandContext& context) {
    const std::string runId = operandRunId(context);
    context.gateway().stopExecution(runId);
    context.writer.writeOutcome({{"cancellationRequested", true}, {"id", runId}},
                                "Cancellation requested for run " + runId);
    return 0;
}

}  // namespace velmora::velm::application
