#pragma once

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace velmora::velm::infrastructure::config {

/// Everything left to read from `fd`, or nothing when reading fails or passes `limit` bytes.
inline std::optional<std::string> readToEnd(
    int fd, std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    std::string content;
    std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count > 0) {
            content.append(buffer.data(), static_cast<std::size_t>(count));
            if (content.size() > limit) {
                return std::nullopt;
            }
        } else if (count == 0) {
            return content;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

}  // namespace velmora::velm::infrastructure::config
