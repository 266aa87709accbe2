#include "application/builtin_answers.hpp"

#include <span>

#include "application/cli_application.hpp"

namespace velmora::velm::application {

int help(const CommandContext& context) {
    context.streams.out << context.dependencies().helpText(
        std::span<const std::string>(context.command.operands));
    return 0;
}

int version(const CommandContext& context) {
    context.streams.out << "velm " << VELM_VERSION << '\n';
    return 0;
}

int completion(const CommandContext& context) {
    context.streams.out << context.dependencies().completionScript(context.operand(0));
    return 0;
}

}  // namespace velmora::velm::application
