#include "large_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace zephrin::detail {

void adviseLargePages([[maybe_unused]] char* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
    // The kernel backs only whole aligned large pages; the ends stay in ordinary pages.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + size) & ~(kLargePage - 1);
    if (last > first) {
        // A refusal (large pages turned off, say) leaves ordinary pages, which work as well.
        static_cast<void>(::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    }
#endif
}

}  // namespace zephrin::detail
