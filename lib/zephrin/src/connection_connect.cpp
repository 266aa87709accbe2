// Completing a connection: the TCP connect's outcome, then the TLS handshake for HTTPS.
#include <sys/socket.h>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <string>

#include "monotonic_clock.hpp"
#include "zephrin/epoll_client.hpp"

namespace zephrin {

void EpollClient::completeConnect(ConnectionState& connection) {
    if (!connection.tcpConnected) {
        int pendingError = 0;
        socklen_t length = sizeof pendingError;
        if (::getsockopt(connection.socket, SOL_SOCKET, SO_ERROR, &pendingError, &length) != 0) {
            throw std::runtime_error("getsockopt failed: " + std::to_string(errno));
        }
        if (pendingError != 0) {
            throw std::runtime_error("Connection failed: " + std::to_string(pendingError));
        }
        // A notice can come before the connect has finished (a read notice, or a hang-up
        // reported without a pending error); the connect is done once the peer is known.
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (::getpeername(connection.socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) !=
            0) {
            if (errno == ENOTCONN) {
                return;
            }
            throw std::runtime_error("getpeername failed: " + std::to_string(errno));
        }
        connection.tcpConnected = true;
    }
    if (connection.tls && !connection.tlsReady) {
        continueHandshake(connection);
        return;
    }
    connection.state = ConnectionState::State::Active;
}

void EpollClient::continueHandshake(ConnectionState& connection) {
    std::int64_t deadline = std::numeric_limits<std::int64_t>::max();
    for (const auto& context : connection.pending) {
        deadline = std::min(deadline, context->deadline);
    }
    if (!sslContext) {
        throw std::runtime_error("No SSL context configured");
    }
    if (!connection.tlsConnection) {
        connection.tlsConnection = sslContext->createConnection();
        if (!connection.tlsConnection) {
            throw std::runtime_error("Failed to create SSL connection from configured context");
        }
    }
    if (detail::monotonicNanos() >= deadline) {
        throw std::runtime_error("SSL handshake timeout");
    }
    if (connection.tlsConnection->handshake(connection.socket, connection.host)) {
        connection.tlsReady = true;
    } else if (connection.tlsConnection->state() == SSLState::Error) {
        throw std::runtime_error("SSL handshake failed: " + connection.tlsConnection->lastError());
    }
    if (connection.tlsReady) {
        connection.state = ConnectionState::State::Active;
    }
}

}  // namespace zephrin
