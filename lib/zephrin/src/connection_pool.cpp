// Acquiring connections: reuse of idle keep-alive connections, the connection bound with
// eviction of the least recently used idle one, creation, and closing.
#include <limits>

#include "engine.hpp"
#include "monotonic_clock.hpp"

namespace zephrin::detail {

namespace {

using State = ConnectionState::State;

bool idleExpired(const ConnectionState& connection, const ClientLimits& limits) {
    return limits.idleTimeoutMs != std::numeric_limits<std::int64_t>::max() &&
           (monotonicNanos() - connection.lastActivity) / 1000000 >= limits.idleTimeoutMs;
}

enum class Liveness { Alive, Dead };

/// Whether an idle connection can carry another request. A plain connection must have nothing
/// to read: data there answers no request. Over TLS, readable bytes may be a session ticket
/// (harmless) or a close alert, so the TLS layer is asked to consume them.
Liveness probe(ConnectionState& connection) {
    const IoResult peeked = peekByte(connection.socket);
    if (peeked.status == IoResult::Status::WouldBlock) {
        return Liveness::Alive;
    }
    if (peeked.status != IoResult::Status::Done || !connection.tls || !connection.tlsConnection) {
        return Liveness::Dead;
    }
    char unsolicited[256];
    if (connection.tlsConnection->read(unsolicited, sizeof unsolicited) != 0) {
        return Liveness::Dead;
    }
    return connection.tlsConnection->state() == SSLState::Connected ? Liveness::Alive
                                                                    : Liveness::Dead;
}

}  // namespace

std::vector<Engine::Connection> Engine::snapshotConnections() {
    std::vector<Connection> snapshot;
    std::shared_lock lock(registryLock);
    snapshot.reserve(registry.size());
    for (const auto& entry : registry) {
        snapshot.push_back(entry.second);
    }
    return snapshot;
}

Engine::Connection Engine::acquire(const HttpRequest& request, std::int64_t deadline) {
    std::lock_guard acquisition(acquireMutex);
    const auto limitsNow = currentLimits();
    const PoolKey key{request.host, request.port, request.secure, request.proxy};
    if (auto reused = findReusable(key, *limitsNow)) {
        return reused;
    }
    std::size_t open = 0;
    {
        std::shared_lock lock(registryLock);
        open = registry.size();
    }
    if (open >= limitsNow->maxConnections && !evictIdle()) {
        return nullptr;
    }
    auto connection = createConnection(request, *limitsNow, deadline);
    // Not shared with any other thread yet, so its fields need no lock until it is registered.
    const SocketHandle socket = connection->socket;
    const auto token = connection->token;
    {
        std::unique_lock lock(registryLock);
        registry[socket] = connection;
    }
    {
        std::lock_guard lock(operationsMutex);
        pendingOperations[token] = connection;
    }
    if (poller->add(socket, token) != 0) {
        close(connection);
        return nullptr;
    }
    // Not armed yet: the dispatch that follows arms it. Arming now would let the connect
    // finish (or fail) before any request waits on the connection, and a failure would then
    // reach the request only as "Connection unavailable" instead of its own text.
    return connection;
}

Engine::Connection Engine::findReusable(const PoolKey& key, const ClientLimits& limits) {
    std::vector<Connection> candidates;
    {
        std::shared_lock lock(registryLock);
        for (const auto& entry : registry) {
            if (entry.second->key == key) {
                candidates.push_back(entry.second);
            }
        }
    }
    for (const auto& candidate : candidates) {
        bool dead = false;
        {
            std::lock_guard lock(candidate->mutex);
            if (!candidate->socket.valid() || candidate->state != State::Idle ||
                !candidate->pending.empty() || !candidate->readBuffer.empty() || !candidate->used ||
                !candidate->keepAlive || candidate->closeAfter || idleExpired(*candidate, limits)) {
                continue;
            }
            if (probe(*candidate) == Liveness::Alive) {
                candidate->state = State::Active;
                return candidate;
            }
            dead = true;
        }
        // A connection the peer has closed or spoken on unasked can never be reused; keeping
        // it registered would only hold its descriptor until the client ends.
        if (dead) {
            close(candidate);
        }
    }
    return nullptr;
}

bool Engine::evictIdle() {
    Connection oldest;
    std::int64_t oldestActivity = 0;
    for (const auto& connection : snapshotConnections()) {
        std::lock_guard lock(connection->mutex);
        if (connection->state == State::Idle && connection->pending.empty() &&
            (!oldest || connection->lastActivity < oldestActivity)) {
            oldest = connection;
            oldestActivity = connection->lastActivity;
        }
    }
    if (!oldest) {
        return false;
    }
    close(oldest);
    return true;
}

Engine::Connection Engine::createConnection(const HttpRequest& request, const ClientLimits& limits,
                                            std::int64_t deadline) {
    auto connection = std::make_shared<ConnectionState>();
    connection->host = request.host;
    connection->port = request.port;
    connection->key = PoolKey{request.host, request.port, request.secure, request.proxy};
    connection->tls = request.secure;
    connection->lastActivity = monotonicNanos();
    connection->token = nextToken.fetch_add(1);
    if (!request.proxy) {
        connection->socket =
            connectToHost(request.host, request.port, limits.endpointPolicy, deadline, trace)
                .socket;
        return connection;
    }
    const ConnectedSocket proxy = connectToHost(request.proxy->host, request.proxy->port,
                                                limits.endpointPolicy, deadline, trace);
    if (request.secure) {
        try {
            openTunnel(proxy.socket, request, proxy.address, deadline, trace);
        } catch (...) {
            closeSocket(proxy.socket);
            throw;
        }
    }
    connection->socket = proxy.socket;
    return connection;
}

void Engine::close(const Connection& connection) {
    SocketHandle socket;
    {
        std::lock_guard lock(connection->mutex);
        if (connection->state == State::Closed && !connection->socket.valid()) {
            return;
        }
        socket = connection->socket;
        connection->socket = SocketHandle();
        connection->state = State::Closed;
        connection->keepAlive = false;
        connection->closeAfter = true;
        connection->readBuffer.clear();
        connection->writeBuffer.clear();
        connection->bytesSent = 0;
        connection->scanState.reset();
        // Destroyed while the socket is still open: the close alert goes out on it.
        connection->tlsConnection.reset();
        connection->tlsReady = false;
    }
    if (!socket.valid()) {
        return;
    }
    // The registry entry goes before the socket: once closed, its handle may be given to a new
    // connection, whose entry must not be the one removed here.
    {
        std::unique_lock lock(registryLock);
        const auto found = registry.find(socket);
        if (found != registry.end() && found->second == connection) {
            registry.erase(found);
        }
    }
    {
        std::lock_guard lock(operationsMutex);
        pendingOperations.erase(connection->token);
    }
    poller->remove(socket);
    closeSocket(socket);
}

}  // namespace zephrin::detail
