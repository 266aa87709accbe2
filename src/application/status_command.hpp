#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

/// `status`: one GET of the service's root. Any answer from 200 to 499 means the service is up
/// (exit 0); a 5xx answer, no answer, or no answer before the request timeout means it is not
/// (exit 1, reported without a failure report). Needs no token and no workspace.
int status(const CommandContext& context);

}  // namespace velmora::velm::application
