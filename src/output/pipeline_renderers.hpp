#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/pipeline.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

void renderPipeline(const OutputWriter& writer, const application::port::Pipeline& pipeline,
                    std::string_view json);

void renderPipelines(const OutputWriter& writer,
                     const std::vector<application::port::Pipeline>& pipelines,
                     std::string_view json);

/// A valid source is one line (none under --quiet); the diagnostics of an invalid source are
/// printed under --quiet as well, since they are the result a script needs.
void renderSourceValidation(const OutputWriter& writer,
                            const application::port::SourceValidation& validation,
                            std::string_view json);

}  // namespace velmora::velm::output
