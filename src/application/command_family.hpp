#pragma once

#include "application/cli_application.hpp"
#include "cli/parsed_command.hpp"

namespace velmora::velm::application {

/// The use case of one command family: dispatches again on the command id and returns the exit
/// status.
using CommandFamily = int (*)(CliApplication& application, const cli::ParsedCommand& command,
                              const CommandStreams& streams);

}  // namespace velmora::velm::application
