#pragma once

#include "application/cli_application.hpp"

namespace velmora::velm::application {

/// access catalog, capabilities and decision. A denied decision returns 4 after printing it.
int runAccessCommand(CliApplication& application, const cli::ParsedCommand& command,
                     const CommandStreams& streams);

}  // namespace velmora::velm::application
