#include <sys/resource.h>

#include <filesystem>

#include "process_probes.hpp"

namespace zephrin::test {
namespace {

int countEntries(const char* directory) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++count;
    }
    return count;
}

}  // namespace

std::optional<int> countOpenDescriptors() {
    return countEntries("/proc/self/fd");
}

int countThreads() {
    return countEntries("/proc/self/task");
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace zephrin::test
