#include <string>

#include "application/pipeline_commands.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/port/run_gateway.hpp"
#include "application/run_log_follower.hpp"
#include "application/run_wait.hpp"
#include "application/selection.hpp"
#include "output/run_renderers.hpp"

namespace velmora::velm::application {

int pipelineRun(const CommandContext& context) {
    const records::Pipeline pipeline =
        resolvePipeline(context.gateway().pipelines(), context.command.operand(0));
    // The start is sent once: a start whose answer was lost may still have started the run.
    records::ApiResult<records::Execution> run =
        context.gateway().runs().startExecution(pipeline.id);
    if (!context.command.hasFlag("follow")) {
        output::renderExecution(context.writer, run.value, run.rawJson);
        return 0;
    }
    RunWait wait(context, run.value);
    const bool finished = watchExecutionStatus(context.gateway().runs(), wait, run, context.writer);
    output::renderExecution(context.writer, run.value, run.rawJson);
    if (!finished) {
        return wait.timedOut();
    }
    return context.command.hasFlag("exit-status") ? wait.outcome() : 0;
}

}  // namespace velmora::velm::application
