#include "tls_sigpipe_guard.hpp"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace zephrin::detail {

namespace {

sigset_t sigpipeOnly() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

}  // namespace

SigpipeGuard::SigpipeGuard() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A SIGPIPE that was already pending belongs to someone else; leave it untouched.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    const sigset_t block = sigpipeOnly();
    pthread_sigmask(SIG_BLOCK, &block, &oldMask_);
}

SigpipeGuard::~SigpipeGuard() {
    const int savedErrno = errno;
    if (!wasPending_) {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            const sigset_t wanted = sigpipeOnly();
            const timespec noWait{0, 0};
            while (sigtimedwait(&wanted, nullptr, &noWait) == -1 && errno == EINTR) {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    errno = savedErrno;
}

}  // namespace zephrin::detail
