#include "large_pages.hpp"

namespace zephrin::detail {

// Large pages on Windows need the "lock pages in memory" privilege and memory allocated for them
// from the start, which a command-line program run by an ordinary user does not have.
void adviseLargePages(char*, std::size_t) {}

}  // namespace zephrin::detail
