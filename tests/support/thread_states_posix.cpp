#include "support/thread_states.hpp"

namespace velmora::velm::testing {

// The POSIX runs end a stalled test through the runner's timeout; a debugger attached from
// here would need ptrace rights that the sandboxes lack.
void describeThreads(std::ostream& out) {
    out << "  (not collected on this platform)\n";
}

}  // namespace velmora::velm::testing
