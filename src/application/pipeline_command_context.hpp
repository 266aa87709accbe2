#pragma once

#include "application/cli_application.hpp"
#include "application/port/velmora_gateway.hpp"
#include "cli/parsed_command.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

/// What every pipeline command works with once its session is open.
struct PipelineCommandContext {
    const CliApplication& application;
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    port::VelmoraGateway& gateway;
};

/// validate, update and export: the commands that read or write pipeline source files.
int runPipelineSourceCommand(const PipelineCommandContext& context);

/// run, optionally following the run until it ends.
int runPipelineRunCommand(const PipelineCommandContext& context);

}  // namespace velmora::velm::application
