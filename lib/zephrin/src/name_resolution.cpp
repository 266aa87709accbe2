#include "name_resolution.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace zephrin::detail {

namespace {

bool allowedByPolicy(const EndpointPolicy& policy, const std::string& host,
                     const addrinfo& address) {
    if (!policy) {
        return true;
    }
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(address.ai_addr, address.ai_addrlen, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0 ||
        text[0] == '\0') {
        return false;
    }
    try {
        return policy(host, text);
    } catch (...) {
        return false;
    }
}

/// Answers the socket with its connect under way, or -1.
int startConnect(const addrinfo& address) {
    const int socket = ::socket(
        address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (socket < 0) {
        return -1;
    }
    // Requests and their bodies go out in as few writes as possible; waiting for an ACK before
    // sending a small segment would only add latency.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(socket, address.ai_addr, address.ai_addrlen) == 0 || errno == EINPROGRESS ||
        errno == EAGAIN) {
        return socket;
    }
    ::close(socket);
    return -1;
}

}  // namespace

int openSocket(const std::string& host, std::int32_t port, const EndpointPolicy& policy) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* resolved = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &resolved) != 0) {
        return -1;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> release(resolved, &::freeaddrinfo);

    bool denied = false;
    bool tried = false;
    for (const addrinfo* address = resolved; address != nullptr; address = address->ai_next) {
        if (!allowedByPolicy(policy, host, *address)) {
            denied = true;
            continue;
        }
        tried = true;
        if (const int socket = startConnect(*address); socket >= 0) {
            return socket;
        }
    }
    if (denied && !tried) {
        throw std::runtime_error("Endpoint policy denied every resolved address for host " + host);
    }
    return -1;
}

}  // namespace zephrin::detail
