#pragma once

#include "application/command_context.hpp"

namespace velmora::velm::application {

/// `update check`: asks the release server whether a newer client exists and reports the
/// download with its digest. Needs no profile, token or workspace; never downloads the client.
int updateCheck(const CommandContext& context);

}  // namespace velmora::velm::application
