#pragma once

// The engine's readiness mechanism, one implementation per platform: poller_epoll.cpp (epoll with
// one-shot interest and an eventfd wake-up) and poller_iocp.cpp (a completion port with
// zero-byte overlapped operations as readiness notices and posted wake-ups). The event loop
// only says which directions it wants; every call is safe from any thread.

#include <zephrin/socket_handle.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace zephrin::detail {

struct Directions {
    bool read = false;
    bool write = false;
};

/// One readiness notice for a registered socket.
struct PollEvent {
    std::uint64_t token = 0;  ///< as given to add()
    /// The directions whose wait this notice ended: they are no longer armed. One-shot epoll
    /// ends both at once, a completion port one operation at a time.
    Directions ended;
    /// A readiness operation that failed, as the platform's code; 0 otherwise. Errors that the
    /// next socket call reports by itself (epoll's error and hang-up) do not appear here.
    int error = 0;
};

class Poller {
  public:
    /// Raises std::runtime_error naming the platform call that failed with its error code.
    Poller();
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    /// Registers a socket with no direction armed; `token` identifies its notices (never 1).
    /// Answers the platform's error code, 0 on success.
    int add(SocketHandle socket, std::uint64_t token);
    /// Arms `wanted` in addition to `armed`, the directions the caller knows are still
    /// waiting; answers the directions waiting afterwards (`armed` when nothing could be armed).
    Directions arm(SocketHandle socket, std::uint64_t token, Directions wanted, Directions armed);
    /// Forgets a socket; call before closing it.
    void remove(SocketHandle socket);
    /// Makes a wait in progress (or the next one) return.
    void wake();

    /// Waits at most `timeoutMs` for notices; answers the error code of a failed wait, 0 on
    /// success or timeout. Wake-ups produce no event.
    int wait(std::vector<PollEvent>& events, int timeoutMs);

    /// Name of the wait call, for the error text of a failed wait.
    static const char* waitName();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zephrin::detail
