#include "application/confirmed_change.hpp"

#include "application/prompts.hpp"

namespace velmora::velm::application {

int runConfirmedChange(const CommandContext& context, std::string_view question,
                       std::string_view cancelledLine,
                       const std::function<ChangeOutcome()>& change) {
    if (!confirmDestructive(context.command, context.streams.in, context.streams.err, question)) {
        context.writer.writeLine(cancelledLine);
        return 0;
    }
    const ChangeOutcome outcome = change();
    context.writer.writeOutcome(outcome.value, outcome.line);
    return 0;
}

}  // namespace velmora::velm::application
