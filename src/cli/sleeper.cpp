#include "cli/sleeper.hpp"

#include <chrono>
#include <thread>

namespace velmora::velm::platform {

void sleepMilliseconds(std::int64_t milliseconds) {
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

}  // namespace velmora::velm::platform
