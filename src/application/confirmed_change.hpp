#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "application/command_context.hpp"

namespace velmora::velm::application {

/// What a change reports: the value in JSON mode, the line in table mode.
struct ChangeOutcome {
    nlohmann::json value;
    std::string line;
};

/// The question of every destructive command: --yes or a confirmed question (JSON mode without
/// --yes is refused). A declined question prints `cancelledLine` and answers false; the command
/// then changes nothing and still succeeds.
bool confirmedOrCancelled(const CommandContext& context, std::string_view question,
                          std::string_view cancelledLine);

/// The sequence of every destructive command: --yes or a confirmed question (JSON mode without
/// --yes is refused), then the change and its outcome. A declined question prints `cancelledLine`,
/// changes nothing and still succeeds.
int runConfirmedChange(const CommandContext& context, std::string_view question,
                       std::string_view cancelledLine,
                       const std::function<ChangeOutcome()>& change);

/// The deletion of a named record: "Delete <noun> '<name>'?", then `remove` and its outcome,
/// {"deleted":true,"id":<id>} or "Deleted <noun> <name>".
int runConfirmedDeletion(const CommandContext& context, std::string_view noun,
                         const std::string& id, const std::string& name,
                         std::string_view cancelledLine, const std::function<void()>& remove);

}  // namespace velmora::velm::application
