#pragma once

#include <string_view>
#include <vector>

#include "output/output_writer.hpp"
#include "records/pipeline.hpp"

namespace velmora::velm::output {

void renderPipeline(const OutputWriter& writer, const records::Pipeline& pipeline,
                    std::string_view json);

void renderPipelines(const OutputWriter& writer, const std::vector<records::Pipeline>& pipelines,
                     std::string_view json);

/// A valid source is one line (none under --quiet); the diagnostics of an invalid source are
/// printed under --quiet as well, since they are the result a script needs.
void renderSourceValidation(const OutputWriter& writer, const records::SourceValidation& validation,
                            std::string_view json);

}  // namespace velmora::velm::output
