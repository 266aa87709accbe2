#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "poller.hpp"

namespace zephrin::detail {

namespace {
constexpr int maxEventsPerWait = 64;
constexpr std::uint64_t wakeToken = 1;
}  // namespace

struct Poller::State {
    int epollFd = -1;
    int wakeFd = -1;
};

Poller::Poller() : state_(std::make_unique<State>()) {
    state_->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (state_->epollFd < 0) {
        throw std::runtime_error("epoll_create1 failed: " + std::to_string(errno));
    }
    state_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state_->wakeFd < 0) {
        const int error = errno;
        ::close(state_->epollFd);
        throw std::runtime_error("eventfd failed: " + std::to_string(error));
    }
    // The wake-up descriptor stays level-triggered: it is drained on every notice.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = wakeToken;
    if (::epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, state_->wakeFd, &event) != 0) {
        const int error = errno;
        ::close(state_->wakeFd);
        ::close(state_->epollFd);
        throw std::runtime_error("epoll_ctl failed: " + std::to_string(error));
    }
}

Poller::~Poller() {
    ::close(state_->wakeFd);
    ::close(state_->epollFd);
}

const char* Poller::waitName() {
    return "epoll_wait";
}

int Poller::add(SocketHandle socket, std::uint64_t token) {
    epoll_event event{};
    event.events = EPOLLONESHOT;
    event.data.u64 = token;
    return ::epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, socket.descriptor(), &event) == 0 ? 0
                                                                                         : errno;
}

Directions Poller::arm(SocketHandle socket, std::uint64_t token, Directions wanted,
                       Directions armed) {
    // The interest set is replaced as a whole, so it is the union of both.
    const Directions after{wanted.read || armed.read, wanted.write || armed.write};
    epoll_event event{};
    event.events =
        EPOLLONESHOT | (after.read ? EPOLLIN | EPOLLRDHUP : 0u) | (after.write ? EPOLLOUT : 0u);
    event.data.u64 = token;
    if (::epoll_ctl(state_->epollFd, EPOLL_CTL_MOD, socket.descriptor(), &event) != 0) {
        return armed;
    }
    return after;
}

void Poller::remove(SocketHandle socket) {
    ::epoll_ctl(state_->epollFd, EPOLL_CTL_DEL, socket.descriptor(), nullptr);
}

void Poller::wake() {
    const std::uint64_t one = 1;
    // A full counter already guarantees a pending wake-up, so a failed write is harmless.
    [[maybe_unused]] auto written = ::write(state_->wakeFd, &one, sizeof one);
}

int Poller::wait(std::vector<PollEvent>& events, int timeoutMs) {
    events.clear();
    epoll_event ready[maxEventsPerWait];
    const int count = ::epoll_wait(state_->epollFd, ready, maxEventsPerWait, timeoutMs);
    if (count < 0) {
        return errno == EINTR ? 0 : errno;
    }
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.u64 == wakeToken) {
            std::uint64_t drained = 0;
            [[maybe_unused]] auto got = ::read(state_->wakeFd, &drained, sizeof drained);
            continue;
        }
        // One-shot: any notice, error and hang-up included, disarmed both directions. Errors
        // need no report of their own: the socket calls that follow meet them.
        events.push_back({ready[i].data.u64, Directions{true, true}, 0});
    }
    return 0;
}

}  // namespace zephrin::detail
