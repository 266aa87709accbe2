#include <optional>
#include <string>

#include "application/pipeline_commands.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/port/run_gateway.hpp"
#include "application/run_log_follower.hpp"
#include "application/selection.hpp"
#include "output/run_renderers.hpp"

namespace velmora::velm::application {

int pipelineRun(const CommandContext& context) {
    const records::Pipeline pipeline =
        resolvePipeline(context.gateway().pipelines(), context.command.operand(0));
    records::ApiResult<records::Execution> run =
        context.gateway().runs().startExecution(pipeline.id);
    if (context.command.hasFlag("follow")) {
        const std::string runId = run.value.id;
        const Sleeper& sleeper = context.dependencies.sleeper;
        const bool showProgress = !context.writer.isJson() && !context.writer.isQuiet();
        std::optional<std::string> lastPrinted;
        while (true) {
            run = context.gateway().runs().getExecution(runId);
            if (showProgress && lastPrinted != run.value.status) {
                context.writer.writeLine("Run " + runId + ": " + run.value.status);
                lastPrinted = run.value.status;
            }
            if (isFinalRunStatus(run.value.status)) {
                break;
            }
            sleeper(kRunPollIntervalMilliseconds);
        }
    }
    output::renderExecution(context.writer, run.value, run.rawJson);
    return 0;
}

}  // namespace velmora::velm::application
