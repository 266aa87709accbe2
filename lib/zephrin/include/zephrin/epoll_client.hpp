#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <zephrin/bounded_task_executor.hpp>
#include <zephrin/codec.hpp>
#include <zephrin/config.hpp>
#include <zephrin/http_client.hpp>
#include <zephrin/tls.hpp>

namespace zephrin {

namespace detail {
class Poller;
}

/// The status message of the synthetic response delivered when a request's deadline passes.
///
/// A passed deadline is delivered as status 408 with exactly this message, an EMPTY header map
/// and the body "Request timed out after <timeoutMs> ms", where <timeoutMs> is the request's own
/// `timeoutMs` in decimal. A 408 sent by a server keeps the headers it was sent with; only a
/// server that sends no header at all (framing the message by closing the connection), this
/// exact reason phrase and this exact body could look the same. Use isSyntheticTimeout().
inline constexpr const char* kRequestTimeoutMessage = "Request Timeout";

/// Whether `response` is the engine's synthetic deadline response for a request whose
/// `timeoutMs` was `timeoutMs` (status, message, empty headers and body all as above).
inline bool isSyntheticTimeout(const HttpResponse& response, std::int32_t timeoutMs) {
    return response.statusCode == 408 && response.headers.empty() &&
           response.statusMessage == kRequestTimeoutMessage &&
           response.rawBody == "Request timed out after " + std::to_string(timeoutMs) + " ms";
}

/// The engine behind HttpClient on Linux.
///
/// Threads: two executor workers resolve names, open connections and dispatch requests; one
/// completion thread (started through the configuration's ThreadFactory) drives every socket
/// through epoll readiness, writes requests, reads and cuts responses, enforces deadlines and
/// delivers each outcome exactly once. All three are joined by the destructor.
///
/// After a request is accepted nothing is thrown: failures arrive as status 0 with the failure
/// text as status message, a passed deadline as the synthetic 408 above. Destroying the client
/// abandons requests still waiting on a connection; their futures raise broken_promise.
class EpollClient : public HttpClientBase {
  public:
    /// Throws std::runtime_error naming the Linux call that failed ("epoll_create1 failed: ",
    /// "eventfd failed: ") with errno, or the thread factory's std::system_error.
    explicit EpollClient(std::shared_ptr<ZephrinConfig> config);
    ~EpollClient() override;
    EpollClient(const EpollClient&) = delete;
    EpollClient& operator=(const EpollClient&) = delete;

    void configure(ClientLimits limits) override;

    /// One attempt of a request: the first one and each redirect.
    struct RequestContext {
        /// Serialises the request; `deadline` is absolute (see below).
        RequestContext(HttpRequest request, std::shared_ptr<detail::RequestCompletion> completion,
                       std::int32_t redirectCount, std::int64_t deadline);

        HttpRequest request;
        std::shared_ptr<detail::RequestCompletion> completion;  ///< shared by all attempts
        std::string wireBytes;
        std::int32_t redirectCount = 0;
        std::int32_t timeoutMs = 0;
        std::int64_t deadline = 0;  ///< steady-clock nanoseconds; redirects inherit it
    };

    /// Requests share a connection only when host (exact bytes), port and scheme are equal.
    struct PoolKey {
        std::string host;
        std::int32_t port = 0;
        bool secure = false;
        bool operator==(const PoolKey&) const = default;
    };

    /// One socket. Every mutable field is guarded by `mutex`.
    struct ConnectionState {
        enum class State { Connecting = 0, Active = 1, Idle = 2, Failed = 3, Closed = 4 };

        int socket = -1;
        std::string host;
        std::int32_t port = 0;
        PoolKey key;              ///< fixed at creation, readable without the mutex
        std::uint64_t token = 0;  ///< identifies the socket's readiness notices; fixed
        std::string writeBuffer;
        std::size_t bytesSent = 0;
        std::string readBuffer;
        ResponseScanState scanState;  ///< how far readBuffer has been scanned for a response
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
        bool tcpConnected = false;
        std::unique_ptr<SSLConnection> tlsConnection;
        bool tlsReady = false;
    };

  protected:
    void performHttpRequest(HttpRequest request,
                            std::shared_ptr<detail::RequestCompletion> completion) override;

  private:
    using Connection = std::shared_ptr<ConnectionState>;
    using Context = std::shared_ptr<RequestContext>;

    // Requests (epoll_client.cpp)
    void runRequest(HttpRequest& request,
                    const std::shared_ptr<detail::RequestCompletion>& completion);
    void dispatch(const Connection& connection, const Context& context);
    std::shared_ptr<const ClientLimits> currentLimits() const;
    void shutdown();

    // Event loop (event_loop.cpp)
    void completionLoop();
    void handleNotice(std::uint64_t token);
    void arm(const Connection& connection);
    void processIo(const Connection& connection);
    void processResponses(const Connection& connection, bool peerClosed);
    void failConnection(const Connection& connection, const std::string& text);
    bool checkTimeouts(const Connection& connection);
    void sweep();

    // Connection pool (connection_pool.cpp, connection_connect.cpp)
    Connection acquire(const HttpRequest& request);
    Connection findReusable(const PoolKey& key, const ClientLimits& limits);
    bool evictIdle();
    Connection createConnection(const HttpRequest& request, const ClientLimits& limits);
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
    std::thread workerThread;
    std::atomic<bool> stopping{false};
    bool shutDown = false;
    std::unique_ptr<detail::Poller> poller;

    /// Registered sockets by notice token; a notice whose token is gone is dropped.
    std::mutex operationsMutex;
    std::unordered_map<std::uint64_t, std::weak_ptr<ConnectionState>> pendingOperations;
    std::atomic<std::uint64_t> nextToken{2};

    std::mutex acquireMutex;
    std::shared_mutex registryLock;
    std::unordered_map<int, Connection> registry;  ///< every open connection, by socket

    mutable std::mutex limitsMutex;
    std::shared_ptr<const ClientLimits> limits;
};

}  // namespace zephrin
