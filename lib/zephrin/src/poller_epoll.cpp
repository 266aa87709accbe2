#include "poller_epoll.hpp"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace zephrin::detail {

namespace {
constexpr int maxEventsPerWait = 64;
}

Poller::Poller() {
    epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd < 0) {
        throw std::runtime_error("epoll_create1 failed: " + std::to_string(errno));
    }
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        const int error = errno;
        ::close(epollFd);
        throw std::runtime_error("eventfd failed: " + std::to_string(error));
    }
    // The wake-up descriptor stays level-triggered: it is drained on every notice.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = wakeToken;
    if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event) != 0) {
        const int error = errno;
        ::close(wakeFd);
        ::close(epollFd);
        throw std::runtime_error("epoll_ctl failed: " + std::to_string(error));
    }
}

Poller::~Poller() {
    ::close(wakeFd);
    ::close(epollFd);
}

int Poller::add(int fd, std::uint64_t token) {
    epoll_event event{};
    event.events = EPOLLONESHOT;
    event.data.u64 = token;
    return ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0 ? 0 : errno;
}

int Poller::arm(int fd, std::uint64_t token, bool read, bool write) {
    epoll_event event{};
    event.events = EPOLLONESHOT | (read ? EPOLLIN | EPOLLRDHUP : 0u) | (write ? EPOLLOUT : 0u);
    event.data.u64 = token;
    return ::epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &event) == 0 ? 0 : errno;
}

void Poller::remove(int fd) {
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
}

void Poller::wake() {
    const std::uint64_t one = 1;
    // A full counter already guarantees a pending wake-up, so a failed write is harmless.
    [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
}

int Poller::wait(std::vector<PollEvent>& events, int timeoutMs) {
    events.clear();
    epoll_event ready[maxEventsPerWait];
    const int count = ::epoll_wait(epollFd, ready, maxEventsPerWait, timeoutMs);
    if (count < 0) {
        return errno == EINTR ? 0 : errno;
    }
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.u64 == wakeToken) {
            std::uint64_t drained = 0;
            [[maybe_unused]] auto got = ::read(wakeFd, &drained, sizeof drained);
            continue;
        }
        const auto flags = ready[i].events;
        events.push_back({ready[i].data.u64, (flags & (EPOLLIN | EPOLLRDHUP)) != 0,
                          (flags & EPOLLOUT) != 0, (flags & (EPOLLERR | EPOLLHUP)) != 0});
    }
    return 0;
}

}  // namespace zephrin::detail
