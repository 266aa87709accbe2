#pragma once

#include <optional>

namespace zephrin::test {

/// Open descriptors (handles on Windows) of this process; nothing where the system does not
/// count them (wine answers no handles at all).
std::optional<int> countOpenDescriptors();
/// Threads of this process.
int countThreads();
/// CPU time this process has used so far, in seconds: a waiting engine should use next to none.
double processCpuSeconds();

}  // namespace zephrin::test
