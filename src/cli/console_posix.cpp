#include "cli/console.hpp"

namespace velmora::velm::platform {

std::vector<std::string> programArguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void prepareStandardStreams() {}

}  // namespace velmora::velm::platform
