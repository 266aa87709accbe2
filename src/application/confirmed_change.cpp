#include "application/confirmed_change.hpp"

#include "application/prompts.hpp"

namespace velmora::velm::application {

bool confirmedOrCancelled(const CommandContext& context, std::string_view question,
                          std::string_view cancelledLine) {
    if (confirmDestructive(context.command, context.streams.in, context.streams.err, question)) {
        return true;
    }
    context.writer.writeLine(cancelledLine);
    return false;
}

int runConfirmedChange(const CommandContext& context, std::string_view question,
                       std::string_view cancelledLine,
                       const std::function<ChangeOutcome()>& change) {
    if (!confirmedOrCancelled(context, question, cancelledLine)) {
        return 0;
    }
    const ChangeOutcome outcome = change();
    context.writer.writeOutcome(outcome.value, outcome.line);
    return 0;
}

int runConfirmedDeletion(const CommandContext& context, std::string_view noun,
                         const std::string& id, const std::string& name,
                         std::string_view cancelledLine, const std::function<void()>& remove) {
    const std::string nounText(noun);
    return runConfirmedChange(context, "Delete " + nounText + " '" + name + "'?", cancelledLine,
                              [&] {
                                  remove();
                                  return ChangeOutcome{{{"deleted", true}, {"id", id}},
                                                       "Deleted " + nounText + " " + name};
                              });
}

}  // namespace velmora::velm::application
