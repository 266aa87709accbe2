#include <windows.h>

#include "support/thread_states.hpp"
#include "windows/wine_backtraces.hpp"

namespace velmora::velm::testing {

void describeThreads(std::ostream& out) {
    out << wineBacktraces(::GetCurrentProcessId());
}

}  // namespace velmora::velm::testing
