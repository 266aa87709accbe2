// The completion thread's side of the engine: readiness notices, socket I/O, cutting
// responses out of the read buffer, failures, deadlines and the periodic sweep.
#include <sys/socket.h>

#include <cerrno>
#include <limits>
#include <string>

#include "monotonic_clock.hpp"
#include "poller_epoll.hpp"
#include "zephrin/epoll_client.hpp"

namespace zephrin {

namespace {

using State = EpollClient::ConnectionState::State;

constexpr int waitTimeoutMs = 100;
constexpr std::size_t receiveChunk = 8192;

bool isOpen(const EpollClient::ConnectionState& connection) {
    return connection.socket >= 0 && connection.state != State::Failed &&
           connection.state != State::Closed;
}

void updateState(EpollClient::ConnectionState& connection) {
    if (connection.socket < 0) {
        connection.state = State::Closed;
        return;
    }
    if (connection.state == State::Connecting || connection.state == State::Failed ||
        connection.state == State::Closed) {
        return;
    }
    const bool busy =
        connection.bytesSent < connection.writeBuffer.size() || !connection.pending.empty();
    connection.state = busy || !connection.keepAlive ? State::Active : State::Idle;
}

/// Marks the connection failed and hands back every request still waiting on it.
std::deque<std::shared_ptr<EpollClient::RequestContext>> takeAllForFailure(
    EpollClient::ConnectionState& connection) {
    std::deque<std::shared_ptr<EpollClient::RequestContext>> taken;
    taken.swap(connection.pending);
    connection.state = State::Failed;
    connection.keepAlive = false;
    connection.closeAfter = true;
    connection.readBuffer.clear();
    connection.writeBuffer.clear();
    connection.bytesSent = 0;
    connection.scanState.reset();
    return taken;
}

HttpResponse timeoutResponse(std::int32_t timeoutMs) {
    return HttpResponse(408, kRequestTimeoutMessage, {},
                        "Request timed out after " + std::to_string(timeoutMs) + " ms");
}

/// Sends what is left of the write buffer until the socket would block. Answers the error text.
std::string writePending(EpollClient::ConnectionState& connection) {
    while (connection.bytesSent < connection.writeBuffer.size()) {
        const char* data = connection.writeBuffer.data() + connection.bytesSent;
        const std::size_t length = connection.writeBuffer.size() - connection.bytesSent;
        std::size_t sent = 0;
        if (connection.tls && connection.tlsConnection) {
            const auto result = connection.tlsConnection->write(data, length);
            if (result == 0) {
                break;
            }
            if (result < 0) {
                return "SSL write error: " + connection.tlsConnection->lastError();
            }
            sent = static_cast<std::size_t>(result);
        } else {
            const auto result = ::send(connection.socket, data, length, MSG_NOSIGNAL);
            if (result < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    break;
                }
                if (errno == EINTR) {
                    continue;
                }
                return "Write error: " + std::to_string(errno);
            }
            sent = static_cast<std::size_t>(result);
        }
        connection.bytesSent += sent;
        connection.lastActivity = detail::monotonicNanos();
    }
    if (connection.bytesSent >= connection.writeBuffer.size()) {
        connection.writeBuffer.clear();
        connection.bytesSent = 0;
    }
    return {};
}

/// Receives while requests wait, until the socket would block or the peer closes.
std::string readAvailable(EpollClient::ConnectionState& connection, std::size_t maxResponseBytes,
                          bool& peerClosed) {
    char buffer[receiveChunk];
    while (!connection.pending.empty()) {
        std::size_t received = 0;
        if (connection.tls && connection.tlsConnection) {
            const auto result = connection.tlsConnection->read(buffer, sizeof buffer);
            if (result < 0) {
                return "SSL read error: " + connection.tlsConnection->lastError();
            }
            if (result == 0) {
                peerClosed = connection.tlsConnection->state() == SSLState::Closed;
                break;
            }
            received = static_cast<std::size_t>(result);
        } else {
            const auto result = ::recv(connection.socket, buffer, sizeof buffer, 0);
            if (result == 0) {
                peerClosed = true;
                break;
            }
            if (result < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    break;
                }
                if (errno == EINTR) {
                    continue;
                }
                return "Read error: " + std::to_string(errno);
            }
            received = static_cast<std::size_t>(result);
        }
        if (received > maxResponseBytes ||
            connection.readBuffer.size() > maxResponseBytes - received) {
            return "Response exceeds configured body limit";
        }
        connection.readBuffer.append(buffer, received);
        connection.lastActivity = detail::monotonicNanos();
    }
    return {};
}

}  // namespace

void EpollClient::completionLoop() {
    std::vector<detail::PollEvent> events;
    while (!stopping) {
        if (const int error = poller->wait(events, waitTimeoutMs); error != 0) {
            logger->error("epoll_wait failed: " + std::to_string(error));
        }
        for (const auto& event : events) {
            handleNotice(event.token);
        }
        sweep();
    }
}

void EpollClient::handleNotice(std::uint64_t token) {
    Connection connection;
    {
        std::lock_guard lock(operationsMutex);
        const auto found = pendingOperations.find(token);
        if (found == pendingOperations.end()) {
            return;
        }
        connection = found->second.lock();
    }
    if (!connection) {
        return;
    }
    {
        // The descriptor is one-shot: any notice disarmed both directions in the kernel.
        std::lock_guard lock(connection->mutex);
        connection->recvArmed = false;
        connection->sendArmed = false;
    }
    // Errors and hang-ups need no branch of their own: the socket calls that follow report
    // them with the texts of the step that ran into them.
    processIo(connection);
    arm(connection);
}

void EpollClient::arm(const Connection& connection) {
    std::lock_guard lock(connection->mutex);
    if (!isOpen(*connection)) {
        return;
    }
    const bool wantRead = !connection->pending.empty() && !connection->recvArmed;
    // Write readiness serves the TCP connect, and unsent bytes once the connection is up.
    // Between the two, while a TLS handshake waits for the server, the socket is writable at
    // once and waiting for that would spin: the handshake advances on read readiness, which
    // the waiting request keeps armed. A connection is only driven once a request waits on
    // it, so that a failed connect reaches that request with its own text.
    const bool connecting = connection->state == State::Connecting;
    const bool wantWrite = !connection->sendArmed &&
                           (connecting ? !connection->tcpConnected && !connection->pending.empty()
                                       : connection->bytesSent < connection->writeBuffer.size());
    if (!wantRead && !wantWrite) {
        return;
    }
    const bool read = connection->recvArmed || wantRead;
    const bool write = connection->sendArmed || wantWrite;
    // The interest set is replaced as a whole, so it is changed under the connection's mutex
    // to keep it equal to the armed flags.
    if (poller->arm(connection->socket, connection->token, read, write) == 0) {
        connection->recvArmed = read;
        connection->sendArmed = write;
    }
}

void EpollClient::processIo(const Connection& connection) {
    if (checkTimeouts(connection)) {
        return;
    }
    const auto limitsNow = currentLimits();
    std::string error;
    bool peerClosed = false;
    bool hasData = false;
    {
        std::lock_guard lock(connection->mutex);
        if (!isOpen(*connection)) {
            return;
        }
        // Error and hang-up notices come even for a descriptor with nothing armed, here one
        // that its first dispatch has not reached yet; that dispatch arms it again.
        if (connection->state == State::Connecting && connection->pending.empty()) {
            return;
        }
        if (connection->state == State::Connecting) {
            try {
                completeConnect(*connection);
            } catch (const std::exception& failure) {
                error = failure.what();
            }
        }
        if (error.empty() && connection->state != State::Connecting) {
            error = writePending(*connection);
            if (error.empty()) {
                error = readAvailable(*connection, limitsNow->maxResponseBytes, peerClosed);
            }
        }
        updateState(*connection);
        hasData = !connection->readBuffer.empty();
    }
    if (!error.empty()) {
        failConnection(connection, error);
    } else if (peerClosed) {
        processResponses(connection, true);
    } else if (hasData) {
        processResponses(connection, false);
    }
}

void EpollClient::processResponses(const Connection& connection, bool peerClosed) {
    std::vector<std::pair<Context, HttpResponse>> ready;
    std::deque<Context> failed;
    std::string failureText;
    bool closeNow = false;
    {
        std::lock_guard lock(connection->mutex);
        while (!connection->pending.empty()) {
            ResponseFraming framing;
            const auto method = connection->pending.front()->request.method;
            if (!isResponseComplete(connection->readBuffer, method, peerClosed, framing,
                                    connection->scanState)) {
                if (peerClosed) {
                    failed = takeAllForFailure(*connection);
                    failureText = "Connection closed before complete HTTP response";
                }
                break;
            }
            std::string message = connection->readBuffer.substr(0, framing.messageLength);
            connection->readBuffer.erase(0, framing.messageLength);
            connection->scanState.reset();
            Context context = std::move(connection->pending.front());
            connection->pending.pop_front();
            if (framing.closeAfter ||
                headerValueIs(context->request.headers, "Connection", "close")) {
                connection->keepAlive = false;
                connection->closeAfter = true;
            }
            try {
                ready.emplace_back(context, parseResponse(message));
            } catch (const std::exception& parseError) {
                failed = takeAllForFailure(*connection);
                failed.push_front(std::move(context));
                failureText = std::string("Failed to parse HTTP response: ") + parseError.what();
                break;
            }
        }
        // Bytes left over with no request waiting answer nothing that was asked; the
        // connection can no longer be trusted to frame the next response.
        if (connection->pending.empty() && !connection->readBuffer.empty()) {
            connection->keepAlive = false;
            connection->closeAfter = true;
        }
        updateState(*connection);
        closeNow = (peerClosed || connection->closeAfter) && connection->pending.empty();
    }
    for (auto& [context, response] : ready) {
        handleCompletedRequest(context, std::move(response));
    }
    if (!failed.empty()) {
        close(connection);
        for (const auto& context : failed) {
            context->completion->complete(HttpResponse::failure(failureText));
        }
    } else if (closeNow) {
        close(connection);
    }
}

void EpollClient::failConnection(const Connection& connection, const std::string& text) {
    std::deque<Context> taken;
    {
        std::lock_guard lock(connection->mutex);
        taken = takeAllForFailure(*connection);
    }
    close(connection);
    for (const auto& context : taken) {
        context->completion->complete(HttpResponse::failure(text));
    }
}

bool EpollClient::checkTimeouts(const Connection& connection) {
    std::deque<Context> taken;
    {
        std::lock_guard lock(connection->mutex);
        if (connection->socket < 0 || connection->state == State::Closed ||
            connection->pending.empty()) {
            return false;
        }
        const auto now = detail::monotonicNanos();
        bool expired = false;
        for (const auto& context : connection->pending) {
            if (context->deadline <= now) {
                expired = true;
                break;
            }
        }
        if (!expired) {
            return false;
        }
        taken = takeAllForFailure(*connection);
    }
    close(connection);
    for (const auto& context : taken) {
        context->completion->complete(timeoutResponse(context->timeoutMs));
    }
    return true;
}

void EpollClient::sweep() {
    const auto idleTimeoutMs = currentLimits()->idleTimeoutMs;
    for (const auto& connection : snapshotConnections()) {
        bool idleExpired = false;
        if (idleTimeoutMs != std::numeric_limits<std::int64_t>::max()) {
            std::lock_guard lock(connection->mutex);
            idleExpired =
                connection->state == State::Idle &&
                (detail::monotonicNanos() - connection->lastActivity) / 1000000 >= idleTimeoutMs;
        }
        if (idleExpired) {
            close(connection);
        } else {
            checkTimeouts(connection);
        }
    }
}

}  // namespace zephrin
