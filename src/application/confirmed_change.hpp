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

/// The sequence of every destructive command: --yes or a confirmed question (JSON mode without
/// --yes is refused), then the change and its outcome. A declined question prints `cancelledLine`,
/// changes nothing and still succeeds.
int runConfirmedChange(const CommandContext& context, std::string_view question,
                       std::string_view cancelledLine,
                       const std::function<ChangeOutcome()>& change);

}  // namespace velmora::velm::application
