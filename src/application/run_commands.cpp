#include "application/run_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/port/pipeline_gateway.hpp"
#include "application/port/run_gateway.hpp"
#include "application/print_list.hpp"
#include "application/run_log_follower.hpp"
#include "application/run_wait.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/run_renderers.hpp"
#include "records/record_json.hpp"

namespace velmora::velm::application {
namespace {

using records::Execution;

/// Runs are named by identifier among the workspace's recent runs only.
Execution operandRun(const CommandContext& context) {
    return selectOne(context.gateway().runs().listExecutions().value, context.operand(0), "run");
}

std::string operandRunId(const CommandContext& context) {
    return operandRun(context).id;
}

}  // namespace

int runList(const CommandContext& context) {
    port::VelmoraGateway& gateway = context.gateway();
    std::vector<Execution> runs;
    if (const auto pipeline = context.command.option("pipeline")) {
        runs = gateway.runs()
                   .listPipelineExecutions(resolvePipeline(gateway.pipelines(), *pipeline).id)
                   .value;
    } else {
        runs = gateway.runs().listExecutions().value;
    }
    // The list's JSON form is rebuilt from the decoded runs, so that it has the same members
    // whichever of the two list operations answered and whatever else the service sent.
    output::renderExecutions(context.writer, runs, output::toCompactJson(nlohmann::json(runs)));
    return 0;
}

int runShow(const CommandContext& context) {
    const auto run = context.gateway().runs().getExecution(operandRunId(context));
    output::renderExecution(context.writer, run.value, run.rawJson);
    return 0;
}

int runLogs(const CommandContext& context) {
    if (!context.command.hasFlag("follow")) {
        const std::string runId = operandRunId(context);
        const auto logs = listForRenderer<records::ExecutionLogEntry>(
            context.writer,
            [&](auto& sink) { return context.gateway().runs().getExecutionLogs(runId, sink); });
        output::renderLogEntries(context.writer, logs.value, logs.rawJson, 0);
        return 0;
    }
    const Execution listed = operandRun(context);
    RunWait wait(context, listed);
    if (!followExecutionLogs(context.gateway().runs(), wait, listed.id, context.writer)) {
        return wait.timedOut();
    }
    return context.command.hasFlag("exit-status") ? wait.outcome() : 0;
}

int runWait(const CommandContext& context) {
    records::ApiResult<Execution> run{operandRun(context), ""};
    RunWait wait(context, run.value);
    const bool finished = watchExecutionStatus(context.gateway().runs(), wait, run, context.writer);
    output::renderExecution(context.writer, run.value, run.rawJson);
    return finished ? wait.outcome() : wait.timedOut();
}

int runReports(const CommandContext& context) {
    const std::string runId = operandRunId(context);
    printStreamedList(output::testReportsPrinter(context.writer), [&](auto& sink) {
        return context.gateway().runs().getExecutionTestReports(runId, sink);
    });
    return 0;
}

int runCancel(const CommandContext& context) {
    const std::string runId = operandRunId(context);
    context.gateway().runs().stopExecution(runId);
    context.writer.writeOutcome({{"cancellationRequested", true}, {"id", runId}},
                                "Cancellation requested for run " + runId);
    return 0;
}

}  // namespace velmora::velm::application
