#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// pipeline list, show, create, validate, update, export, run, configure, delete and the group
/// attachments. Returns 1 when a validated or directly committed source is invalid.
int runPipelineCommand(CliApplication& application, const cli::ParsedCommand& command,
                       const CommandStreams& streams);

}  // namespace velmora::velm::application
