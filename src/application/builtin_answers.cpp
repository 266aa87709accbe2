#include "application/builtin_answers.hpp"

#include "cli/builtin_commands.hpp"

namespace velmora::velm::application {

int help(const CommandContext& context) {
    return cli::runBuiltinCommand(context.command, context.streams.out, VELM_VERSION);
}

int version(const CommandContext& context) {
    return cli::runBuiltinCommand(context.command, context.streams.out, VELM_VERSION);
}

int completion(const CommandContext& context) {
    return cli::runBuiltinCommand(context.command, context.streams.out, VELM_VERSION);
}

}  // namespace velmora::velm::application
