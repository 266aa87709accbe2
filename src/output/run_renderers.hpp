#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/run.hpp"

namespace velmora::velm::output {

/// One run. Quiet: its identifier.
void renderExecution(const OutputWriter& writer, const records::Execution& run,
                     std::string_view json);

/// Runs in the given order. Quiet: one identifier per run.
void renderExecutions(const OutputWriter& writer, const std::vector<records::Execution>& runs,
                      std::string_view json);

/// Log lines from `firstIndex` on, in quiet mode too, so that a follower can print only what is
/// new. JSON mode writes the whole text whatever the index.
void renderLogEntries(const OutputWriter& writer,
                      const std::vector<records::ExecutionLogEntry>& entries, std::string_view json,
                      std::size_t firstIndex);

/// Test reports of one run. Quiet: one report identifier per line.
StreamedListPrinter<records::TestReport> testReportsPrinter(const OutputWriter& writer);

/// A double in fixed notation with six decimals, as every table prints them.
std::string formatFixedSix(double value);

}  // namespace velmora::velm::output
