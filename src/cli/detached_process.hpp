#pragma once

#include <string>
#include <vector>

namespace velmora::velm::platform {

/// Starts this same program again with `arguments`, on its own: its standard streams on the null
/// device, in a session (or process group) of its own, never waited for, so that the shell
/// that runs this process does not wait for it either. Failing to start it is not reported.
void startDetachedProcess(const std::vector<std::string>& arguments);

}  // namespace velmora::velm::platform
