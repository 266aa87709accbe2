#pragma once

#include <signal.h>

namespace zephrin::detail {

/// OpenSSL writes to its socket with write(2), so a peer that has gone away would raise SIGPIPE
/// and kill the process. While a guard lives, SIGPIPE is blocked on this thread; one raised
/// meanwhile is consumed before the old mask is restored, leaving the process's handlers alone.
class SigpipeGuard {
  public:
    SigpipeGuard();
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

  private:
    sigset_t oldMask_;
    bool wasPending_ = false;
};

}  // namespace zephrin::detail
