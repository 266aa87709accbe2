// Opening and completing a connection: resolution with the endpoint policy and the connect race
// (both on the acquiring worker), then the TLS handshake for HTTPS (on the completion thread).
#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

std::string joinHostPort(const std::string& host, std::int32_t port) {
    const bool bracket = host.find(':') != std::string::npos;
    return (bracket ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

namespace {

struct Candidate {
    Endpoint endpoint;
    std::string address;  ///< host:port for messages
};

/// The allowed endpoints, families alternating from the first one returned.
std::vector<Candidate> interleaveFamilies(const std::vector<Candidate>& allowed) {
    std::vector<Candidate> first;
    std::vector<Candidate> other;
    for (const Candidate& candidate : allowed) {
        (candidate.endpoint.family == allowed.front().endpoint.family ? first : other)
            .push_back(candidate);
    }
    std::vector<Candidate> ordered;
    for (std::size_t index = 0; index < std::max(first.size(), other.size()); ++index) {
        if (index < first.size()) ordered.push_back(first[index]);
        if (index < other.size()) ordered.push_back(other[index]);
    }
    return ordered;
}

/// Every connect attempt failed: the reason lists each address with what went wrong.
RequestFailure allFailed(const std::vector<std::pair<std::string, ConnectError>>& failures) {
    std::vector<std::string> refusedBy;
    std::string others;
    for (const auto& [address, error] : failures) {
        if (error.refused) {
            refusedBy.push_back(address);
        } else {
            others += (others.empty() ? "" : "; ") + std::string("could not connect to ") +
                      address + ": " + describeSocketError(error.code);
        }
    }
    std::string reason;
    if (!refusedBy.empty()) {
        reason = "connection refused by " + refusedBy.front();
        for (std::size_t index = 1; index < refusedBy.size(); ++index) {
            reason += (index + 1 == refusedBy.size() ? " and " : ", ") + refusedBy[index];
        }
    }
    if (!others.empty()) {
        reason += (reason.empty() ? "" : "; ") + others;
    }
    const ConnectError& last = failures.back().second;
    return RequestFailure(
        "Connection failed: " + std::to_string(last.code),
        others.empty() ? FailureCause::ConnectionRefused : FailureCause::ConnectFailed, reason);
}

void closeAll(const std::vector<SocketHandle>& sockets) {
    for (const SocketHandle socket : sockets) {
        closeSocket(socket);
    }
}

/// Races the candidates as connectToHost describes.
ConnectedSocket race(const std::vector<Candidate>& candidates, std::int64_t deadline,
                     const std::function<void(const std::string&)>& trace) {
    std::vector<SocketHandle> racing;
    std::vector<std::size_t> racingIndex;
    std::vector<std::pair<std::string, ConnectError>> failures;
    std::size_t next = 0;
    std::int64_t nextStart = monotonicNanos();
    const auto failed = [&](std::size_t index, const ConnectError& error) {
        failures.emplace_back(candidates[index].address, error);
        if (trace) {
            trace("connect " + candidates[index].address + " failed: " +
                  (error.refused ? std::string("refused") : describeSocketError(error.code)));
        }
        nextStart = monotonicNanos();  // a failure starts the next address at once
    };
    for (;;) {
        if (monotonicNanos() >= deadline) {
            closeAll(racing);
            throw DeadlinePassed();
        }
        if (next < candidates.size() && (racing.empty() || monotonicNanos() >= nextStart)) {
            const std::size_t index = next++;
            if (trace) {
                trace("connect " + candidates[index].address);
            }
            ConnectError error;
            const SocketHandle socket = startConnect(candidates[index].endpoint, error);
            if (!socket.valid()) {
                failed(index, error);
                continue;
            }
            racing.push_back(socket);
            racingIndex.push_back(index);
            nextStart = monotonicNanos() + static_cast<std::int64_t>(kConnectStaggerMs) * 1000000;
            continue;
        }
        if (racing.empty()) {
            throw allFailed(failures);
        }
        const std::int64_t wakeAt =
            next < candidates.size() ? std::min(nextStart, deadline) : deadline;
        const auto done = waitForConnects(racing, millisecondsUntil(wakeAt));
        if (!done) {
            continue;
        }
        ConnectError error;
        const ConnectProgress progress = checkConnect(racing[*done], error);
        if (progress == ConnectProgress::InProgress) {
            continue;
        }
        const SocketHandle socket = racing[*done];
        const std::size_t index = racingIndex[*done];
        racing.erase(racing.begin() + static_cast<std::ptrdiff_t>(*done));
        racingIndex.erase(racingIndex.begin() + static_cast<std::ptrdiff_t>(*done));
        if (progress == ConnectProgress::Failed) {
            closeSocket(socket);
            failed(index, error);
            continue;
        }
        closeAll(racing);
        if (trace) {
            trace("connected to " + candidates[index].address);
        }
        return ConnectedSocket{socket, candidates[index].address};
    }
}

}  // namespace

ConnectedSocket connectToHost(const std::string& host, std::int32_t port,
                              const EndpointPolicy& policy, std::int64_t deadline,
                              const std::function<void(const std::string&)>& trace) {
    const std::vector<Endpoint> resolved = resolveStream(host, port);
    if (resolved.empty()) {
        if (trace) {
            trace("resolve " + host + ": name not found");
        }
        throw RequestFailure("Failed to acquire connection", FailureCause::NameNotFound,
                             "name not found: " + host);
    }
    std::vector<Candidate> allowed;
    for (const Endpoint& endpoint : resolved) {
        if (allowedByPolicy(policy, host, endpoint)) {
            const std::string address = numericAddress(endpoint).value_or(host);
            allowed.push_back(Candidate{endpoint, joinHostPort(address, port)});
        }
    }
    if (allowed.empty()) {
        throw std::runtime_error("Endpoint policy denied every resolved address for host " + host);
    }
    return race(interleaveFamilies(allowed), deadline, trace);
}

void Engine::completeConnect(ConnectionState& connection) {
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
        std::string reason = "TLS handshake failed: " + connection.tlsConnection->failureReason();
        if (connection.tlsConnection->issuerUntrusted()) {
            reason += "; SSL_CERT_FILE can name a CA bundle that holds the issuer";
            connection.retryWithDeferredTrust = sslContext->loadDeferredTrust();
            if (trace && connection.retryWithDeferredTrust) {
                trace(
                    "no trusted issuer among the hashed certificates; trying again with the "
                    "CA bundle");
            }
        }
        throw RequestFailure("SSL handshake failed: " + connection.tlsConnection->lastError(),
                             FailureCause::TlsHandshakeFailed, reason);
    }
    if (connection.tlsReady) {
        if (trace) {
            trace("TLS " + connection.tlsConnection->sessionSummary());
        }
        connection.state = ConnectionState::State::Active;
    }
}

}  // namespace zephrin::detail
