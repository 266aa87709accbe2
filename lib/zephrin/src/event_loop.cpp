// The completion thread's side of the engine: readiness notices, socket I/O, cutting
// responses out of the read buffer, failures, deadlines and the periodic sweep.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "engine.hpp"
#include "large_pages.hpp"
#include "monotonic_clock.hpp"

namespace zephrin::detail {

namespace {

using State = ConnectionState::State;

constexpr int waitTimeoutMs = 100;
constexpr std::size_t receiveChunk = 8192;

bool isOpen(const ConnectionState& connection) {
    return connection.socket.valid() && connection.state != State::Failed &&
           connection.state != State::Closed;
}

/// A waiting caller on another thread drives the connection (see ConnectionState::driver).
bool drivenElsewhere(const ConnectionState& connection) {
    return connection.driver != std::thread::id() &&
           connection.driver != std::this_thread::get_id();
}

void updateState(ConnectionState& connection) {
    if (!connection.socket.valid()) {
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
std::deque<std::shared_ptr<RequestContext>> takeAllForFailure(ConnectionState& connection) {
    std::deque<std::shared_ptr<RequestContext>> taken;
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

HttpResponse closedEarly(const std::string& message) {
    return HttpResponse::failure(message, FailureCause::ConnectionClosed,
                                 "connection closed before the response was complete");
}

HttpResponse malformed(const std::string& malformation) {
    return HttpResponse::failure("Failed to parse HTTP response: " + malformation,
                                 FailureCause::MalformedResponse,
                                 "malformed response: " + malformation);
}

/// Sends what is left of the write buffer until the socket would block. Answers the failure.
std::optional<HttpResponse> writePending(ConnectionState& connection) {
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
                return closedEarly("SSL write error: " + connection.tlsConnection->lastError());
            }
            sent = static_cast<std::size_t>(result);
        } else {
            const IoResult result = sendSome(connection.socket, data, length);
            if (result.status == IoResult::Status::WouldBlock) {
                break;
            }
            if (result.status != IoResult::Status::Done) {
                return closedEarly("Write error: " + std::to_string(result.code));
            }
            sent = result.bytes;
        }
        connection.bytesSent += sent;
        connection.lastActivity = monotonicNanos();
    }
    if (connection.bytesSent >= connection.writeBuffer.size()) {
        connection.writeBuffer.clear();
        connection.bytesSent = 0;
    }
    return std::nullopt;
}

// Reserves `size` bytes for a response, a large buffer advised to take large pages: it is
// filled at once, and in ordinary pages a body of tens of megabytes costs thousands of faults.
void reserveReadBuffer(ConnectionState& connection, std::size_t size) {
    constexpr std::size_t kLargeBuffer = 4 * 1024 * 1024;
    connection.readBuffer.reserve(size);
    const std::size_t filled = connection.readBuffer.size();
    if (connection.readBuffer.capacity() - filled >= kLargeBuffer) {
        adviseLargePages(connection.readBuffer.data() + filled,
                         connection.readBuffer.capacity() - filled);
    }
}

// Growing the buffer by doubling would hold up to one and a half times a large body for a
// moment. When it is full, the head may tell the message's length (the scan is resumable, so
// this costs nothing later); that length is trusted only up to a fixed cap, since it costs
// memory before the bytes have arrived.
void reserveDeclaredLength(ConnectionState& connection) {
    constexpr std::size_t kMaxReserve = 64 * 1024 * 1024;
    ResponseFraming framing;
    scanResponse(connection.readBuffer, connection.pending.front()->request.method, false, framing,
                 connection.scanState);
    const std::size_t declared =
        std::min(connection.scanState.declaredMessageLength(), kMaxReserve);
    if (declared > connection.readBuffer.capacity()) {
        reserveReadBuffer(connection, declared);
    }
}

// A large response without a declared length (chunked, say) would grow its buffer step by step,
// each step a copy, and the memory of the steps goes back to the system and is taken again for
// the next response, page by page. Responses on one connection tend to be alike: once a response
// is large, its buffer is made as large as its predecessor's (with some room) at once.
void reserveLikePrevious(ConnectionState& connection, std::size_t received) {
    constexpr std::size_t kLarge = 64 * 1024;
    constexpr std::size_t kMaxReserve = 64 * 1024 * 1024;
    const std::size_t size = connection.readBuffer.size();
    if (size < kLarge || connection.readBuffer.capacity() - size >= received ||
        connection.previousResponseBytes <= size + received) {
        return;
    }
    const std::size_t previous = connection.previousResponseBytes;
    reserveReadBuffer(connection, std::min(previous + previous / 8, kMaxReserve));
}

/// Receives while requests wait, until the socket would block or the peer closes.
std::optional<HttpResponse> readAvailable(ConnectionState& connection, std::size_t maxResponseBytes,
                                          bool& peerClosed) {
    char buffer[receiveChunk];
    while (!connection.pending.empty()) {
        std::size_t received = 0;
        if (connection.tls && connection.tlsConnection) {
            const auto result = connection.tlsConnection->read(buffer, sizeof buffer);
            if (result < 0) {
                return closedEarly("SSL read error: " + connection.tlsConnection->lastError());
            }
            if (result == 0) {
                peerClosed = connection.tlsConnection->state() == SSLState::Closed;
                break;
            }
            received = static_cast<std::size_t>(result);
        } else {
            const IoResult result = receiveSome(connection.socket, buffer, sizeof buffer);
            if (result.status == IoResult::Status::Closed) {
                peerClosed = true;
                break;
            }
            if (result.status == IoResult::Status::WouldBlock) {
                break;
            }
            if (result.status == IoResult::Status::Failed) {
                return closedEarly("Read error: " + std::to_string(result.code));
            }
            received = result.bytes;
        }
        if (received > maxResponseBytes ||
            connection.readBuffer.size() > maxResponseBytes - received) {
            return HttpResponse::failure("Response exceeds configured body limit");
        }
        if (connection.readBuffer.empty()) {  // a new response begins
            connection.previousResponseBytes = connection.responseBytes;
        }
        if (connection.readBuffer.capacity() - connection.readBuffer.size() < received) {
            reserveDeclaredLength(connection);
            reserveLikePrevious(connection, received);
        }
        connection.readBuffer.append(buffer, received);
        connection.responseBytes = connection.readBuffer.size();
        connection.lastActivity = monotonicNanos();
    }
    return std::nullopt;
}

// The first message of the buffer; the buffer itself when it holds nothing else, which is
// the usual case and spares a copy of the body.
std::string cutMessage(std::string& buffer, std::size_t length) {
    if (length == buffer.size()) {
        std::string message = std::move(buffer);
        buffer.clear();
        return message;
    }
    std::string message = buffer.substr(0, length);
    buffer.erase(0, length);
    return message;
}

}  // namespace

void Engine::completionLoop() {
    std::vector<PollEvent> events;
    while (!stopping) {
        if (const int error = poller->wait(events, waitTimeoutMs); error != 0) {
            logger->error(std::string(Poller::waitName()) + " failed: " + std::to_string(error));
        }
        for (const auto& event : events) {
            handleNotice(event);
        }
        sweep();
    }
}

void Engine::handleNotice(const PollEvent& event) {
    Connection connection;
    {
        std::lock_guard lock(operationsMutex);
        const auto found = pendingOperations.find(event.token);
        if (found == pendingOperations.end()) {
            return;
        }
        connection = found->second.lock();
    }
    if (!connection) {
        return;
    }
    {
        std::lock_guard lock(connection->mutex);
        if (event.ended.read) {
            connection->recvArmed = false;
        }
        if (event.ended.write) {
            connection->sendArmed = false;
        }
    }
    // Errors and hang-ups need no branch of their own: the socket calls that follow report
    // them with the texts and causes of the step that ran into them. That holds for a failed
    // readiness operation too (a completion port's zero-byte receive on a connection its peer
    // reset), so a reset reused connection is sent again on every platform alike; only an
    // error that no call reported fails the connection here.
    processIo(connection);
    if (event.error != 0) {
        bool open = false;
        {
            std::lock_guard lock(connection->mutex);
            open = isOpen(*connection);
        }
        if (open && !stopping) {
            {
                std::lock_guard lock(connection->mutex);
                if (drivenElsewhere(*connection)) {
                    return;  // its caller meets the error on its next socket call
                }
            }
            failConnection(connection,
                           HttpResponse::failure("Overlapped socket operation failed: " +
                                                 std::to_string(event.error)));
        }
        return;
    }
    arm(connection);
}

Directions wantedDirections(const ConnectionState& connection) {
    const bool read = !connection.pending.empty();
    // Write readiness starts the TLS handshake (the socket is connected by then, so it comes
    // at once), and serves unsent bytes once the connection is up. While the handshake waits
    // for the server, waiting for write readiness would spin: the handshake advances on read
    // readiness, which the waiting request keeps armed. A connection is only driven once a
    // request waits on it, so that a failed handshake reaches that request with its own text.
    const bool connecting = connection.state == State::Connecting;
    const bool write = connecting ? !connection.tlsConnection && !connection.pending.empty()
                                  : connection.bytesSent < connection.writeBuffer.size();
    return Directions{read, write};
}

void Engine::arm(const Connection& connection) {
    std::lock_guard lock(connection->mutex);
    if (!isOpen(*connection) || connection->driver != std::thread::id()) {
        return;
    }
    const Directions wanted = wantedDirections(*connection);
    const bool wantRead = wanted.read && !connection->recvArmed;
    const bool wantWrite = wanted.write && !connection->sendArmed;
    if (!wantRead && !wantWrite) {
        return;
    }
    // Armed under the connection's mutex, so that the platform's view stays equal to the flags.
    const Directions armed =
        poller->arm(connection->socket, connection->token, Directions{wantRead, wantWrite},
                    Directions{connection->recvArmed, connection->sendArmed});
    connection->recvArmed = armed.read;
    connection->sendArmed = armed.write;
}

void Engine::processIo(const Connection& connection) {
    if (checkTimeouts(connection)) {
        return;
    }
    const auto limitsNow = currentLimits();
    std::optional<HttpResponse> error;
    bool peerClosed = false;
    bool hasData = false;
    {
        std::lock_guard lock(connection->mutex);
        if (!isOpen(*connection) || drivenElsewhere(*connection)) {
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
            } catch (const RequestFailure& failure) {
                error = failure.response();
            } catch (const std::exception& failure) {
                error = HttpResponse::failure(failure.what());
            }
        }
        if (!error && connection->state != State::Connecting) {
            error = writePending(*connection);
            if (!error) {
                error = readAvailable(*connection, limitsNow->maxResponseBytes, peerClosed);
            }
        }
        // A TLS peer that breaks off without its close alert ends in a read error. What it
        // sent before may be a whole answer, delimited by its length or last chunk, which is
        // then delivered as HTTP/1.1 has it; a body read until the close may have been cut,
        // so that one still fails. What it sent may also show that its answer was malformed,
        // which says more than the close.
        if (error && error->cause == FailureCause::ConnectionClosed &&
            !connection->readBuffer.empty() && !connection->pending.empty()) {
            ResponseFraming framing;
            const auto scanned =
                scanResponse(connection->readBuffer, connection->pending.front()->request.method,
                             false, framing, connection->scanState);
            if (scanned == ResponseCompleteness::Malformed) {
                error = malformed(framing.malformation->what());
            } else if (scanned == ResponseCompleteness::Complete) {
                error.reset();
                peerClosed = true;
            }
        }
        updateState(*connection);
        hasData = !connection->readBuffer.empty();
    }
    if (error) {
        failConnection(connection, *error);
    } else if (peerClosed) {
        processResponses(connection, true);
    } else if (hasData) {
        processResponses(connection, false);
    }
}

void Engine::processResponses(const Connection& connection, bool peerClosed) {
    std::vector<std::pair<Context, HttpResponse>> ready;
    std::deque<Context> failed;
    HttpResponse failure;
    bool nothingReceived = false;
    bool closeNow = false;
    {
        std::lock_guard lock(connection->mutex);
        while (!connection->pending.empty()) {
            ResponseFraming framing;
            const auto method = connection->pending.front()->request.method;
            const auto scanned = scanResponse(connection->readBuffer, method, peerClosed, framing,
                                              connection->scanState);
            // A malformed response fails at once: waiting would only run into the deadline.
            if (scanned == ResponseCompleteness::Malformed) {
                failed = takeAllForFailure(*connection);
                failure = malformed(framing.malformation->what());
                break;
            }
            if (scanned == ResponseCompleteness::Incomplete) {
                if (peerClosed) {
                    nothingReceived = connection->readBuffer.empty();
                    failed = takeAllForFailure(*connection);
                    failure = closedEarly("Connection closed before complete HTTP response");
                }
                break;
            }
            std::string message = cutMessage(connection->readBuffer, framing.messageLength);
            Context context = std::move(connection->pending.front());
            connection->pending.pop_front();
            if (framing.closeAfter ||
                headerValueIs(context->request.headers, "Connection", "close")) {
                connection->keepAlive = false;
                connection->closeAfter = true;
            }
            try {
                ready.emplace_back(context,
                                   parseResponse(std::move(message), connection->scanState));
                connection->scanState.reset();
            } catch (const std::exception& parseError) {
                failed = takeAllForFailure(*connection);
                failed.push_front(std::move(context));
                failure = malformed(parseError.what());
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
        failOrResend(failed, failure, nothingReceived, false);
    } else if (closeNow) {
        close(connection);
    }
}

void Engine::failConnection(const Connection& connection, const HttpResponse& failure) {
    std::deque<Context> taken;
    bool nothingReceived = false;
    bool neverSent = false;
    {
        std::lock_guard lock(connection->mutex);
        nothingReceived = connection->readBuffer.empty();
        neverSent = connection->retryWithDeferredTrust;
        taken = takeAllForFailure(*connection);
    }
    close(connection);
    failOrResend(taken, failure, nothingReceived, neverSent);
}

namespace {

/// A server may close an idle keep-alive connection just as a request is written on it; the
/// request then never reached it. Only methods that can safely be sent twice are sent again,
/// and only once.
bool resendable(const RequestContext& context, const HttpResponse& failure) {
    const RequestMethod method = context.request.method;
    return failure.cause == FailureCause::ConnectionClosed && context.reusedConnection &&
           !context.resent &&
           (method == RequestMethod::GET || method == RequestMethod::HEAD ||
            method == RequestMethod::PUT || method == RequestMethod::DELETE);
}

}  // namespace

void Engine::failOrResend(const std::deque<Context>& taken, const HttpResponse& failure,
                          bool nothingReceived, bool neverSent) {
    for (const auto& context : taken) {
        // A request whose connection never got past the handshake may go again whatever its
        // method; the server has not seen it.
        if ((neverSent && !context->resent) || (nothingReceived && resendable(*context, failure))) {
            resend(context);
        } else {
            context->completion->complete(failure);
        }
    }
}

void Engine::resend(const Context& stale) {
    if (trace) {
        trace("connection closed before any answer; sending " +
              std::string(methodToken(stale->request.method)) + " once more");
    }
    auto task = [this, stale] {
        try {
            auto context = std::make_shared<RequestContext>(stale->request, stale->completion,
                                                            stale->redirectCount, stale->deadline);
            context->resent = true;
            context->caller = stale->caller;
            auto connection = acquire(context->request, context->deadline);
            if (!connection) {
                stale->completion->complete(HttpResponse::failure("Failed to acquire connection"));
                return;
            }
            dispatch(connection, context);
        } catch (const RequestFailure& failure) {
            stale->completion->complete(failure.response());
        } catch (const DeadlinePassed&) {
            stale->completion->complete(HttpResponse::timeout(stale->timeoutMs));
        } catch (const std::exception& error) {
            stale->completion->complete(
                HttpResponse::failure(std::string("Request failed: ") + error.what()));
        }
    };
    if (!runFollowUp(stale, std::move(task))) {
        stale->completion->complete(
            HttpResponse::failure("DNS resolver queue is full or shutting down"));
    }
}

bool Engine::checkTimeouts(const Connection& connection) {
    std::deque<Context> taken;
    {
        std::lock_guard lock(connection->mutex);
        if (!connection->socket.valid() || connection->state == State::Closed ||
            connection->pending.empty()) {
            return false;
        }
        const auto now = monotonicNanos();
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
        context->completion->complete(HttpResponse::timeout(context->timeoutMs));
    }
    return true;
}

void Engine::sweep() {
    const auto idleTimeoutMs = currentLimits()->idleTimeoutMs;
    for (const auto& connection : snapshotConnections()) {
        bool idleExpired = false;
        if (idleTimeoutMs != std::numeric_limits<std::int64_t>::max()) {
            std::lock_guard lock(connection->mutex);
            idleExpired = connection->state == State::Idle &&
                          (monotonicNanos() - connection->lastActivity) / 1000000 >= idleTimeoutMs;
        }
        if (idleExpired) {
            close(connection);
        } else {
            checkTimeouts(connection);
        }
    }
}

}  // namespace zephrin::detail
