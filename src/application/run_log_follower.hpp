#pragma once

#include <string>
#include <string_view>

#include "application/port/run_gateway.hpp"
#include "application/run_wait.hpp"
#include "output/output_writer.hpp"
#include "records/api_result.hpp"

namespace velmora::velm::application {

/// True for the statuses after which a run never changes again. The comparison is exact and
/// case-sensitive: any other text, the empty one included, means the run is still going.
bool isFinalRunStatus(std::string_view status);

/// Prints the run's log entries as they arrive, each once and in order, until a look at the run
/// finds it in a final state or the wait's deadline passes; JSON mode prints only the last log
/// reply, at the end. True when the run ended.
bool followExecutionLogs(port::RunGateway& gateway, RunWait& wait, const std::string& runId,
                         const output::OutputWriter& writer);

/// Looks at the run until it is final or the wait's deadline passes, writing "Run <id>: <status>"
/// whenever the status changes (table mode without --quiet); `run` ends as the last look found
/// it. True when the run ended.
bool watchExecutionStatus(port::RunGateway& gateway, RunWait& wait,
                          records::ApiResult<records::Execution>& run,
                          const output::OutputWriter& writer);

}  // namespace velmora::velm::application
