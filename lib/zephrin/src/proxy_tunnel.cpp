// The CONNECT exchange that turns a connection to a proxy into a tunnel to the origin. It runs
// on the acquiring worker, before the connection reaches the event loop: the origin's TLS
// handshake then goes over the tunnel as it would over a direct connection.
#include <string>

#include "engine.hpp"
#include "monotonic_clock.hpp"

namespace zephrin::detail {

namespace {

constexpr std::size_t maxProxyHead = 16384;

RequestFailure brokenOff(const std::string& proxyAddress) {
    return RequestFailure("Proxy closed the connection during CONNECT", FailureCause::ProxyRefused,
                          "proxy " + proxyAddress + " closed the connection before the tunnel");
}

void sendAll(SocketHandle socket, const std::string& bytes, const std::string& proxyAddress,
             std::int64_t deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const IoResult result = sendSome(socket, bytes.data() + sent, bytes.size() - sent);
        if (result.status == IoResult::Status::Done) {
            sent += result.bytes;
        } else if (result.status != IoResult::Status::WouldBlock) {
            throw brokenOff(proxyAddress);
        } else if (!waitUntilReady(socket, true, millisecondsUntil(deadline))) {
            throw DeadlinePassed();
        }
    }
}

/// The proxy's answer head, up to and including its blank line. The origin says nothing before
/// the client's first TLS bytes, so nothing after the head can have arrived yet.
std::string receiveHead(SocketHandle socket, const std::string& proxyAddress,
                        std::int64_t deadline) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > maxProxyHead) {
            throw RequestFailure("Proxy answered CONNECT with an oversized head",
                                 FailureCause::ProxyRefused,
                                 "proxy " + proxyAddress + " sent a malformed answer");
        }
        const IoResult result = receiveSome(socket, buffer, sizeof buffer);
        if (result.status == IoResult::Status::Done) {
            head.append(buffer, result.bytes);
        } else if (result.status != IoResult::Status::WouldBlock) {
            throw brokenOff(proxyAddress);
        } else if (!waitUntilReady(socket, false, millisecondsUntil(deadline))) {
            throw DeadlinePassed();
        }
    }
    return head;
}

/// The status code of "HTTP/1.x NNN ...", or -1.
int statusOf(const std::string& head) {
    if (head.size() < 12 || head.compare(0, 7, "HTTP/1.") != 0 || head[8] != ' ') {
        return -1;
    }
    int status = 0;
    for (std::size_t index = 9; index < 12; ++index) {
        if (head[index] < '0' || head[index] > '9') {
            return -1;
        }
        status = status * 10 + (head[index] - '0');
    }
    return status;
}

}  // namespace

void openTunnel(SocketHandle socket, const HttpRequest& request, const std::string& proxyAddress,
                std::int64_t deadline, const std::function<void(const std::string&)>& trace) {
    const std::string target = joinHostPort(request.host, request.port);
    std::string connect = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (request.proxy && !request.proxy->authorization.empty()) {
        connect += "Proxy-Authorization: " + request.proxy->authorization + "\r\n";
    }
    connect += "\r\n";
    if (trace) {
        trace("CONNECT " + target + " HTTP/1.1 via proxy " + proxyAddress);
    }
    sendAll(socket, connect, proxyAddress, deadline);
    const std::string head = receiveHead(socket, proxyAddress, deadline);
    const int status = statusOf(head);
    if (trace) {
        trace("proxy answered " + head.substr(0, head.find("\r\n")));
    }
    if (status >= 200 && status <= 299) {
        return;
    }
    if (status < 0) {
        throw RequestFailure("Proxy answered CONNECT with a malformed status line",
                             FailureCause::ProxyRefused,
                             "proxy " + proxyAddress + " sent a malformed answer");
    }
    std::string reason = "proxy " + proxyAddress + " answered " + std::to_string(status);
    if (status == 407) {
        reason += ": proxy authentication required";
    }
    throw RequestFailure("Proxy refused CONNECT: " + std::to_string(status),
                         FailureCause::ProxyRefused, reason);
}

}  // namespace zephrin::detail
