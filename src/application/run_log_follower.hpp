#pragma once

#include <string>
#include <string_view>

#include "application/application_dependencies.hpp"
#include "application/port/run_gateway.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

/// How long a follower waits between two looks at a running run.
inline constexpr std::int64_t kRunPollIntervalMilliseconds = 2000;

/// True for the statuses after which a run never changes again. The comparison is exact and
/// case-sensitive: any other text, the empty one included, means the run is still going.
bool isFinalRunStatus(std::string_view status);

/// Prints the run's log entries as they arrive, each once and in order, until a look at the run
/// finds it in a final state; JSON mode prints only the last log reply, at the end. Waits with
/// `sleeper` between passes and has no time limit.
void followExecutionLogs(port::RunGateway& gateway, const std::string& runId,
                         const output::OutputWriter& writer, const Sleeper& sleeper);

}  // namespace velmora::velm::application
