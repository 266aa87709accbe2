#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "addrinfo_endpoints.hpp"
#include "socket_operations.hpp"

namespace zephrin::detail {

SocketSubsystem::SocketSubsystem() = default;
SocketSubsystem::~SocketSubsystem() = default;

std::vector<Endpoint> resolveStream(const std::string& host, std::int32_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* resolved = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &resolved) != 0) {
        return {};
    }
    // Frees the list after the return value has been built, and also when building it throws.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> release(resolved, &::freeaddrinfo);
    return endpointsFrom(resolved);
}

std::optional<std::string> numericAddress(const Endpoint& endpoint) {
    return numericAddressOf<sockaddr, socklen_t>(endpoint, NI_NUMERICHOST);
}

SocketHandle startConnect(const Endpoint& endpoint, ConnectError& error) {
    const int socket =
        ::socket(endpoint.family, endpoint.type | SOCK_NONBLOCK | SOCK_CLOEXEC, endpoint.protocol);
    if (socket < 0) {
        error = ConnectError{errno, false};
        return {};
    }
    // Requests and their bodies go out in as few writes as possible; waiting for an ACK before
    // sending a small segment would only add latency.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Zero means the connect finished at once, and EINPROGRESS is the usual answer for a
    // non-blocking socket. Either way the caller receives the handle and has to close it.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(endpoint.address.data()),
                  static_cast<socklen_t>(endpoint.length)) == 0 ||
        errno == EINPROGRESS || errno == EAGAIN) {
        return SocketHandle::fromDescriptor(socket);
    }
    // errno is read before close, which may overwrite it.
    error = ConnectError{errno, errno == ECONNREFUSED};
    ::close(socket);
    return {};
}

// Reading SO_ERROR also clears it, so a failed connect shows its cause once; the caller should
// keep the error from the first Failed answer.
ConnectProgress checkConnect(SocketHandle socket, ConnectError& error) {
    int pendingError = 0;
    socklen_t length = sizeof pendingError;
    if (::getsockopt(socket.descriptor(), SOL_SOCKET, SO_ERROR, &pendingError, &length) != 0) {
        pendingError = errno;
    }
    if (pendingError != 0) {
        error = ConnectError{pendingError, pendingError == ECONNREFUSED};
        return ConnectProgress::Failed;
    }
    // Readiness can be reported before the connect has finished (a hang-up without a pending
    // error); the connect is done once the peer is known.
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    if (::getpeername(socket.descriptor(), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
        if (errno == ENOTCONN) {
            return ConnectProgress::InProgress;
        }
        error = ConnectError{errno, false};
        return ConnectProgress::Failed;
    }
    return ConnectProgress::Connected;
}

std::optional<std::size_t> waitForConnects(const std::vector<SocketHandle>& sockets,
                                           int timeoutMs) {
    std::vector<pollfd> polled;
    for (const SocketHandle socket : sockets) {
        // poll reports errors and hang-ups without being asked, so POLLOUT covers both outcomes of
        // a connect.
        polled.push_back(pollfd{socket.descriptor(), POLLOUT, 0});
    }
    int ready = 0;
    do {
        ready = ::poll(polled.data(), polled.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // The lowest ready index wins: if sockets 1 and 2 are both ready, the answer is 1. A timeout
    // or a failed poll skips the loop.
    for (std::size_t index = 0; ready > 0 && index < polled.size(); ++index) {
        if (polled[index].revents != 0) {
            return index;
        }
    }
    return std::nullopt;
}

bool waitUntilReady(SocketHandle socket, bool forWrite, int timeoutMs) {
    pollfd polled{socket.descriptor(), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    int ready = 0;
    do {
        ready = ::poll(&polled, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // An error or hang-up also counts as ready, since the next transfer would then return at once.
    return ready > 0;
}

bool waitForSocket(SocketHandle socket, bool read, bool write, int timeoutMs) {
    // With both flags false the event mask is 0, and poll still reports errors and hang-ups.
    pollfd polled{socket.descriptor(),
                  static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0)), 0};
    int ready = 0;
    do {
        ready = ::poll(&polled, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

std::string describeSocketError(int code) {
    return std::strerror(code);
}

namespace {

// Zero bytes means the peer's close for a receive, but only that nothing was sent for a send; Done
// therefore always carries at least one byte.
IoResult transferResult(ssize_t result, bool zeroIsClose) {
    if (result > 0) {
        return {IoResult::Status::Done, static_cast<std::size_t>(result), 0};
    }
    if (result == 0) {
        return {zeroIsClose ? IoResult::Status::Closed : IoResult::Status::WouldBlock, 0, 0};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return {IoResult::Status::WouldBlock, 0, 0};
    }
    return {IoResult::Status::Failed, 0, errno};
}

}  // namespace

IoResult sendSome(SocketHandle socket, const char* data, std::size_t length) {
    ssize_t result = 0;
    do {
        // MSG_NOSIGNAL: a vanished peer is an EPIPE here, never a SIGPIPE for the process.
        result = ::send(socket.descriptor(), data, length, MSG_NOSIGNAL);
    } while (result < 0 && errno == EINTR);
    return transferResult(result, false);
}

// The call does not block because startConnect made the socket non-blocking. The length must be
// above 0: receiving into an empty buffer returns 0, which would read as Closed.
IoResult receiveSome(SocketHandle socket, char* buffer, std::size_t length) {
    ssize_t result = 0;
    do {
        result = ::recv(socket.descriptor(), buffer, length, 0);
    } while (result < 0 && errno == EINTR);
    return transferResult(result, true);
}

// The byte stays queued for the next receiveSome, so Done with 1 byte means data is waiting.
IoResult peekByte(SocketHandle socket) {
    char byte = 0;
    return transferResult(::recv(socket.descriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT), true);
}

// The handle comes by value, so the caller's copy still holds the old descriptor and must not be
// used again.
void closeSocket(SocketHandle socket) {
    if (socket.valid()) {
        ::close(socket.descriptor());
    }
}

}  // namespace zephrin::detail
