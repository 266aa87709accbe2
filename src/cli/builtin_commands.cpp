#include "cli/builtin_commands.hpp"

#include <stdexcept>

#include "cli/command_lookup.hpp"
#include "cli/completion_script.hpp"
#include "cli/help_text.hpp"

namespace velmora::velm::cli {

bool isBuiltinCommand(CommandId id) {
    return commandSpecOf(id).run == nullptr;
}

int runBuiltinCommand(const ParsedCommand& command, std::ostream& out, std::string_view version) {
    switch (command.id) {
        case CommandId::Help:
            out << helpText(std::span<const std::string>(command.operands));
            return 0;
        case CommandId::Version:
            out << "velm " << version << '\n';
            return 0;
        case CommandId::Completion:
            out << completionScript(command.operand(0));
            return 0;
        default:
            throw std::logic_error("not a built-in command");
    }
}

}  // namespace velmora::velm::cli
