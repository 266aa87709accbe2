#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zephrin {

/// An operating-system socket: a file descriptor on POSIX systems, a SOCKET on Windows. The
/// value is wide enough for both; the invalid value is -1 as a descriptor and INVALID_SOCKET.
class SocketHandle {
  public:
    using Native = std::uintptr_t;
    static constexpr Native kInvalid = ~Native{0};

    constexpr SocketHandle() = default;
    constexpr explicit SocketHandle(Native value) : value_(value) {}
    /// A POSIX descriptor; -1 gives the invalid handle.
    static constexpr SocketHandle fromDescriptor(int descriptor) {
        return SocketHandle(static_cast<Native>(static_cast<std::intptr_t>(descriptor)));
    }

    constexpr bool valid() const { return value_ != kInvalid; }
    constexpr Native native() const { return value_; }
    /// The POSIX descriptor; meaningful only where sockets are descriptors.
    constexpr int descriptor() const {
        return static_cast<int>(static_cast<std::intptr_t>(value_));
    }

    constexpr bool operator==(const SocketHandle&) const = default;

  private:
    Native value_ = kInvalid;
};

}  // namespace zephrin

template <>
struct std::hash<zephrin::SocketHandle> {
    std::size_t operator()(const zephrin::SocketHandle& socket) const noexcept {
        return std::hash<zephrin::SocketHandle::Native>{}(socket.native());
    }
};
