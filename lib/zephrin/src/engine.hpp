#pragma once

// The engine's internals: connections, request attempts and the engine itself. The public face
// is AsyncHttpClient; the event loop, the pool and the redirects are members of Engine, split
// over event_loop.cpp, connection_pool.cpp, connection_connect.cpp and redirects.cpp. None of
// them makes a socket or readiness call of its own: those go through socket_operations.hpp and
// poller.hpp.

#include <zephrin/bounded_task_executor.hpp>
#include <zephrin/codec.hpp>
#include <zephrin/config.hpp>
#include <zephrin/http_client.hpp>
#include <zephrin/socket_handle.hpp>
#include <zephrin/tls.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "poller.hpp"
#include "socket_operations.hpp"

namespace zephrin::detail {

struct ConnectionState;

/// A synchronous caller waiting for its request (Engine::execute, waiting_caller.cpp). Instead
/// of handing the request to the completion thread and sleeping until it comes back, the caller
/// drives the connection that carries it: it writes, waits for that socket itself, reads and
/// cuts the response, and follows redirects and resends on its own thread.
struct WaitingCaller {
    const std::thread::id thread = std::this_thread::get_id();
    /// The connection carrying the request while this caller drives it; read and written only
    /// on `thread`.
    std::shared_ptr<ConnectionState> connection;

    std::mutex mutex;
    std::condition_variable delivered;
    std::optional<HttpResponse> response;  ///< guarded by `mutex`
    std::atomic<bool> done{false};

    bool onCallerThread() const { return thread == std::this_thread::get_id(); }
    void deliver(HttpResponse outcome);
};

/// One attempt of a request: the first one and each redirect.
struct RequestContext {
    /// Serialises the request; `deadline` is absolute (see below).
    RequestContext(HttpRequest request, std::shared_ptr<RequestCompletion> completion,
                   std::int32_t redirectCount, std::int64_t deadline);

    HttpRequest request;
    std::shared_ptr<RequestCompletion> completion;  ///< shared by all attempts
    std::string wireBytes;
    std::int32_t redirectCount = 0;
    std::int32_t timeoutMs = 0;
    std::int64_t deadline = 0;      ///< steady-clock nanoseconds; redirects inherit it
    bool reusedConnection = false;  ///< dispatched on a connection that had served a request
    bool resent = false;            ///< this attempt is the one resend of a stale request
    /// The synchronous caller that waits for this request and drives its connection; empty for
    /// the asynchronous API, whose requests the completion thread drives. Redirects and resends
    /// inherit it.
    std::shared_ptr<WaitingCaller> caller;
};

/// Requests share a connection only when host (exact bytes), port, scheme and proxy (with its
/// credentials) are equal.
struct PoolKey {
    std::string host;
    std::int32_t port = 0;
    bool secure = false;
    std::optional<HttpProxy> proxy;
    bool operator==(const PoolKey&) const = default;
};

/// One socket. Every mutable field is guarded by `mutex`.
struct ConnectionState {
    enum class State { Connecting = 0, Active = 1, Idle = 2, Failed = 3, Closed = 4 };

    SocketHandle socket;
    std::string host;
    std::int32_t port = 0;
    PoolKey key;              ///< fixed at creation, readable without the mutex
    std::uint64_t token = 0;  ///< identifies the socket's readiness notices; fixed
    std::string writeBuffer;
    std::size_t bytesSent = 0;
    std::string readBuffer;
    ResponseScanState scanState;  ///< how far readBuffer has been scanned for a response
    /// What readBuffer held after the latest receive: the response so far, or the last one.
    std::size_t responseBytes = 0;
    std::size_t previousResponseBytes = 0;  ///< the size of the response before this one
    State state = State::Connecting;
    std::mutex mutex;
    std::deque<std::shared_ptr<RequestContext>> pending;
    bool keepAlive = true;
    bool used = false;
    bool closeAfter = false;
    std::int64_t lastActivity = 0;
    bool tls = false;
    bool recvArmed = false;
    bool sendArmed = false;
    std::unique_ptr<SSLConnection> tlsConnection;
    bool tlsReady = false;
    /// The handshake failed for want of trust that is now loaded: its requests, never sent, go
    /// once more on a new connection.
    bool retryWithDeferredTrust = false;
    /// How a waiting caller waits for this connection (waiting_caller.cpp): the waits still to
    /// skip looking at the socket before sleeping, and how many were skipped after the last look
    /// that came to nothing.
    std::uint32_t waitsBeforeLooking = 0;
    std::uint32_t lookBackoff = 0;
    /// The thread of the waiting caller that drives this connection (its request's socket I/O,
    /// responses and failures); none while the completion thread does, which then neither arms
    /// the connection nor serves its notices. Only deadlines are checked by both.
    std::thread::id driver;
};

/// The directions a connection must wait for to make progress, whatever is armed already.
Directions wantedDirections(const ConnectionState& connection);

using EndpointPolicy = std::function<bool(const std::string& host, const std::string& address)>;

/// A request that ends before anything was sent: `what()` is the status message, `cause` and
/// `reason` say why for people (see HttpResponse).
struct RequestFailure : std::runtime_error {
    RequestFailure(const std::string& message, FailureCause cause, std::string reason)
        : std::runtime_error(message), cause(cause), reason(std::move(reason)) {}
    HttpResponse response() const { return HttpResponse::failure(what(), cause, reason); }

    FailureCause cause;
    std::string reason;
};

/// The request's deadline passed before its connection was up.
struct DeadlinePassed : std::exception {
    const char* what() const noexcept override { return "deadline passed while connecting"; }
};

/// A connected socket and the address it reached ("127.0.0.1:8443", "[::1]:8443").
struct ConnectedSocket {
    SocketHandle socket;
    std::string address;
};

/// "host:port", with brackets around an IPv6 address.
std::string joinHostPort(const std::string& host, std::int32_t port);

/// Resolves `host` and connects to one of its addresses that the policy allows: the addresses
/// alternate between families starting with the first one returned, and the next one is
/// started when the current ones have failed or have not connected within
/// `kConnectStaggerMs`; the first to connect wins. Throws RequestFailure when the name is not
/// found or every address failed, DeadlinePassed when `deadline` (steady-clock nanoseconds)
/// comes first, and std::runtime_error "Endpoint policy denied every resolved address for host
/// <host>" when the policy refused every address. `trace` (may be empty) hears each attempt.
ConnectedSocket connectToHost(const std::string& host, std::int32_t port,
                              const EndpointPolicy& policy, std::int64_t deadline,
                              const std::function<void(const std::string&)>& trace);

inline constexpr int kConnectStaggerMs = 250;

/// The steady-clock nanosecond at which `request`, started at `now`, runs out of time.
std::int64_t deadlineFrom(const HttpRequest& request, std::int64_t now);

/// Asks the proxy connected on `socket` (at `proxyAddress`, for messages) for a tunnel to the
/// request's host and port, and waits for its answer until `deadline`. Throws RequestFailure
/// when the proxy answers anything but 2xx or breaks off, DeadlinePassed when time runs out.
void openTunnel(SocketHandle socket, const HttpRequest& request, const std::string& proxyAddress,
                std::int64_t deadline, const std::function<void(const std::string&)>& trace);

class Engine {
  public:
    explicit Engine(const std::shared_ptr<ZephrinConfig>& config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void configure(ClientLimits limits);
    void performHttpRequest(HttpRequest request, std::shared_ptr<RequestCompletion> completion);
    /// Sends `request` and waits for its outcome on the calling thread, which drives the
    /// request's connection itself (see WaitingCaller); nothing else is handed to another
    /// thread. Throws std::future_error (broken_promise) when the client shuts down meanwhile,
    /// as a future of an abandoned request does.
    HttpResponse execute(HttpRequest request);

  private:
    using Connection = std::shared_ptr<ConnectionState>;
    using Context = std::shared_ptr<RequestContext>;

    // Requests (async_http_client.cpp)
    /// Acquires a connection and dispatches the request on it; `caller` (may be empty) is the
    /// waiting caller, on whose thread this then runs.
    void runRequest(HttpRequest& request, const std::shared_ptr<RequestCompletion>& completion,
                    std::int64_t deadline, const std::shared_ptr<WaitingCaller>& caller = nullptr);
    /// Puts the request on the connection; a waiting caller's request on the caller's own
    /// thread is driven by that caller, every other one is armed for the completion thread.
    void dispatch(const Connection& connection, const Context& context);
    /// `completion`, preceded by the trace's outcome line when tracing is on: every way a
    /// request ends passes through its completion, so tracing there sees them all.
    std::shared_ptr<RequestCompletion> traced(std::shared_ptr<RequestCompletion> completion) const;
    std::shared_ptr<const ClientLimits> currentLimits() const;
    void shutdown();

    // Event loop (event_loop.cpp)
    void completionLoop();
    void handleNotice(const PollEvent& event);
    void arm(const Connection& connection);
    void processIo(const Connection& connection);
    void processResponses(const Connection& connection, bool peerClosed);
    void failConnection(const Connection& connection, const HttpResponse& failure);
    /// Completes `taken` with `failure`, except requests that a stale idle connection dropped
    /// before any answer came (see resendable), which are sent once more on a new connection.
    void failOrResend(const std::deque<Context>& taken, const HttpResponse& failure,
                      bool nothingReceived, bool neverSent);
    void resend(const Context& stale);
    bool checkTimeouts(const Connection& connection);
    void sweep();

    // The waiting caller (waiting_caller.cpp)
    /// Drives the caller's connection until its request has an outcome or the client stops.
    void drive(WaitingCaller& caller, std::int64_t deadline);
    /// The caller no longer drives `connection`; anything still waiting on it goes back to the
    /// completion thread.
    void releaseDriver(const Connection& connection);
    /// Runs `task` (a redirect or resend of `context`) at once when `context`'s waiting caller
    /// is this thread, else on the resolver workers; answers false when they refused it.
    bool runFollowUp(const Context& context, std::function<void()> task);

    // Connection pool (connection_pool.cpp, connection_connect.cpp)
    /// Throws RequestFailure, DeadlinePassed and the endpoint policy's denial.
    Connection acquire(const HttpRequest& request, std::int64_t deadline);
    Connection findReusable(const PoolKey& key, const ClientLimits& limits);
    bool evictIdle();
    Connection createConnection(const HttpRequest& request, const ClientLimits& limits,
                                std::int64_t deadline);
    void completeConnect(ConnectionState& connection);
    void continueHandshake(ConnectionState& connection);
    void close(const Connection& connection);
    std::vector<Connection> snapshotConnections();

    // Redirects (redirects.cpp)
    void handleCompletedRequest(const Context& context, HttpResponse response);
    void followRedirect(const Context& redirected, HttpRequest next);

    std::shared_ptr<ThreadFactory> threadFactory;
    std::shared_ptr<LoggerAdapter> logger;
    std::unique_ptr<BoundedTaskExecutor> resolverExecutor;
    std::shared_ptr<SSLContext> sslContext;
    TraceSink trace;
    std::thread workerThread;
    std::atomic<bool> stopping{false};
    bool shutDown = false;

    /// Callers inside execute(); shutdown waits until they have left.
    std::mutex callersMutex;
    std::condition_variable callersLeft;
    int callersInside = 0;
    std::unique_ptr<SocketSubsystem> sockets;
    std::unique_ptr<Poller> poller;

    /// Registered sockets by notice token; a notice whose token is gone is dropped.
    std::mutex operationsMutex;
    std::unordered_map<std::uint64_t, std::weak_ptr<ConnectionState>> pendingOperations;
    std::atomic<std::uint64_t> nextToken{2};

    std::mutex acquireMutex;
    std::shared_mutex registryLock;
    std::unordered_map<SocketHandle, Connection> registry;  ///< every open connection

    mutable std::mutex limitsMutex;
    std::shared_ptr<const ClientLimits> limits;
};

}  // namespace zephrin::detail
