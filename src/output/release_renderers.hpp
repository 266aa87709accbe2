#pragma once

#include "output/output_writer.hpp"
#include "records/release_check_result.hpp"

namespace velmora::velm::output {

/// The outcome of `update check`: a built JSON object, the latest version alone under --quiet,
/// or a one-row table followed by the download address and digest when an update exists.
void renderReleaseCheck(const OutputWriter& writer, const records::ReleaseCheckResult& result);

}  // namespace velmora::velm::output
