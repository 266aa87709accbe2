#include "application/run_log_follower.hpp"

#include <array>
#include <cstddef>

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

void followExecutionLogs(port::RunGateway& gateway, const std::string& runId,
                         const output::OutputWriter& writer, const Sleeper& sleeper) {
    std::size_t printed = 0;
    for (;;) {
        // The run is looked at before its logs: a run seen in a final state writes no more
        // entries, so the log fetched after that look is complete. The other order would drop
        // whatever the run wrote between the last log fetch and its final status.
        const bool finished = isFinalRunStatus(gateway.getExecution(runId).value.status);
        const auto logs = gateway.getExecutionLogs(runId);
        if (!writer.isJson()) {
            output::renderLogEntries(writer, logs.value, logs.rawJson, printed);
            printed = logs.value.size();
        }
        if (finished) {
            if (writer.isJson()) {
                output::renderLogEntries(writer, logs.value, logs.rawJson, 0);
            }
            return;
        }
        sleeper(kRunPollIntervalMilliseconds);
    }
}

}  // namespace velmora::velm::application
