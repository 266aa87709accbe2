// Opening and completing a connection: resolution with the endpoint policy, the TCP connect's
// outcome, then the TLS handshake for HTTPS.
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine.hpp"
#include "monotonic_clock.hpp"

namespace zephrin::detail {

namespace {

bool allowedByPolicy(const EndpointPolicy& policy, const std::string& host,
                     const Endpoint& endpoint) {
    if (!policy) {
        return true;
    }
    const std::optional<std::string> address = numericAddress(endpoint);
    if (!address || address->empty()) {
        return false;
    }
    try {
        return policy(host, *address);
    } catch (...) {
        return false;
    }
}

}  // namespace

SocketHandle openSocket(const std::string& host, std::int32_t port, const EndpointPolicy& policy) {
    bool denied = false;
    bool tried = false;
    for (const Endpoint& endpoint : resolveStream(host, port)) {
        if (!allowedByPolicy(policy, host, endpoint)) {
            denied = true;
            continue;
        }
        tried = true;
        if (const SocketHandle socket = startConnect(endpoint); socket.valid()) {
            return socket;
        }
    }
    if (denied && !tried) {
        throw std::runtime_error("Endpoint policy denied every resolved address for host " + host);
    }
    return {};
}

void Engine::completeConnect(ConnectionState& connection) {
    if (!connection.tcpConnected) {
        if (checkConnect(connection.socket) == ConnectProgress::InProgress) {
            return;
        }
        connection.tcpConnected = true;
    }
    if (connection.tls && !connection.tlsReady) {
        continueHandshake(connection);
        return;
    }
    connection.state = ConnectionState::State::Active;
}

void Engine::continueHandshake(ConnectionState& connection) {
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
    if (monotonicNanos() >= deadline) {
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

}  // namespace zephrin::detail
