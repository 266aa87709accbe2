#pragma once

#include <cstdint>
#include <vector>

namespace zephrin::detail {

/// One readiness notice: the token given at registration and what the kernel reported.
struct PollEvent {
    std::uint64_t token = 0;
    bool readable = false;
    bool writable = false;
    bool error = false;  // error or hang-up; the next socket call tells which
};

/// The engine's readiness mechanism: epoll with one-shot interest per descriptor and an
/// eventfd as the wake-up notice. The event loop only says which directions it wants;
/// every call is safe from any thread.
class Poller {
  public:
    static constexpr std::uint64_t wakeToken = 1;

    /// Raises "epoll_create1 failed: " or "eventfd failed: " with errno.
    Poller();
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    /// Registers a descriptor with no directions armed; answers errno, 0 on success.
    int add(int fd, std::uint64_t token);
    /// Replaces the armed directions of a registered descriptor (one-shot: the first
    /// notice disarms both). Answers errno, 0 on success.
    int arm(int fd, std::uint64_t token, bool read, bool write);
    void remove(int fd);
    void wake();

    /// Waits at most `timeoutMs` for notices; answers errno of a failed wait (EINTR is
    /// reported as an empty, successful wait), 0 otherwise.
    int wait(std::vector<PollEvent>& events, int timeoutMs);

  private:
    int epollFd = -1;
    int wakeFd = -1;
};

}  // namespace zephrin::detail
