#include "application/run_log_follower.hpp"

#include <array>
#include <cstddef>
#include <optional>

#include "application/port/run_gateway.hpp"
#include "output/run_renderers.hpp"

namespace velmora::velm::application {

bool isFinalRunStatus(std::string_view status) {
    static constexpr std::array<std::string_view, 6> kFinal = {"SUCCESS",  "FAILED",  "CANCELLED",
                                                               "CANCELED", "STOPPED", "SKIPPED"};
    for (std::string_view finalStatus : kFinal) {
        if (status == finalStatus) {
            return true;
        }
    }
    return false;
}

bool followExecutionLogs(port::RunGateway& gateway, RunWait& wait, const std::string& runId,
                         const output::OutputWriter& writer) {
    std::size_t printed = 0;
    records::ApiResult<std::vector<records::ExecutionLogEntry>> logs;
    const bool finished = wait.untilFinal([&] {
        // The run is looked at before its logs: a run seen in a final state writes no more
        // entries, so the log fetched after that look is complete. The other order would drop
        // whatever the run wrote between the last log fetch and its final status. A look whose
        // log request has to be sent again keeps the status it saw.
        const records::Execution run =
            wait.fetch([&] { return gateway.getExecution(runId); }).value;
        wait.seen(run);
        logs = wait.fetch([&] { return gateway.getExecutionLogs(runId); });
        // A shorter list than a pass before saw prints nothing, so no entry comes twice.
        if (!writer.isJson() && logs.value.size() > printed) {
            wait.print(
                [&] { output::renderLogEntries(writer, logs.value, logs.rawJson, printed); });
            printed = logs.value.size();
        }
        return isFinalRunStatus(run.status);
    });
    wait.stop();
    if (writer.isJson() && (finished || !logs.rawJson.empty())) {
        output::renderLogEntries(writer, logs.value, logs.rawJson, 0);
    }
    return finished;
}

bool watchExecutionStatus(port::RunGateway& gateway, RunWait& wait,
                          records::ApiResult<records::Execution>& run,
                          const output::OutputWriter& writer) {
    const std::string runId = run.value.id;
    const bool showProgress = !writer.isJson() && !writer.isQuiet();
    std::optional<std::string> lastPrinted;
    const bool finished = wait.untilFinal([&] {
        run = wait.fetch([&] { return gateway.getExecution(runId); });
        wait.seen(run.value);
        if (showProgress && lastPrinted != run.value.status) {
            wait.print([&] { writer.writeLine("Run " + runId + ": " + run.value.status); });
            lastPrinted = run.value.status;
        }
        return isFinalRunStatus(run.value.status);
    });
    wait.stop();
    return finished;
}

}  // namespace velmora::velm::application
