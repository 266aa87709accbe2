#include <zephrin/async_http_client.hpp>

#include <limits>
#include <stdexcept>

#include "engine.hpp"
#include "monotonic_clock.hpp"
#include "trace.hpp"

namespace zephrin {

AsyncHttpClient::AsyncHttpClient(std::shared_ptr<ZephrinConfig> config)
    : engine_(std::make_unique<detail::Engine>(config)) {}

AsyncHttpClient::~AsyncHttpClient() = default;

void AsyncHttpClient::configure(ClientLimits limits) {
    engine_->configure(std::move(limits));
}

HttpResponse AsyncHttpClient::execute(HttpRequest request) {
    return engine_->execute(std::move(request));
}

void AsyncHttpClient::performHttpRequest(HttpRequest request,
                                         std::shared_ptr<detail::RequestCompletion> completion) {
    engine_->performHttpRequest(std::move(request), std::move(completion));
}

namespace detail {

namespace {
constexpr std::size_t resolverWorkers = 2;
constexpr std::size_t resolverCapacity = 256;
}  // namespace

Engine::Engine(const std::shared_ptr<ZephrinConfig>& config)
    : threadFactory(config ? config->threadFactory() : nullptr),
      logger(config ? config->logger() : nullptr),
      resolverExecutor(std::make_unique<BoundedTaskExecutor>(resolverWorkers, resolverCapacity)),
      sslContext(config ? config->sslContext() : nullptr),
      trace(config ? config->trace() : nullptr),
      limits(std::make_shared<const ClientLimits>()) {
    if (!threadFactory) {
        threadFactory = std::make_shared<ZephrinThreadFactory>(2);
    }
    if (!logger) {
        logger = std::make_shared<ConsoleLoggerAdapter>();
    }
    sockets = std::make_unique<SocketSubsystem>();
    poller = std::make_unique<Poller>();
    workerThread = threadFactory->createThread([this] { completionLoop(); });
}

RequestContext::RequestContext(HttpRequest request, std::shared_ptr<RequestCompletion> completion,
                               std::int32_t redirectCount, std::int64_t deadline)
    : request(std::move(request)),
      completion(std::move(completion)),
      wireBytes(serializeRequest(this->request)),
      redirectCount(redirectCount),
      timeoutMs(this->request.timeoutMs),
      deadline(deadline) {}

Engine::~Engine() {
    shutdown();
}

void Engine::configure(ClientLimits newLimits) {
    auto replacement = std::make_shared<const ClientLimits>(std::move(newLimits));
    std::lock_guard lock(limitsMutex);
    limits = std::move(replacement);
}

std::shared_ptr<const ClientLimits> Engine::currentLimits() const {
    std::lock_guard lock(limitsMutex);
    return limits;
}

std::shared_ptr<RequestCompletion> Engine::traced(
    std::shared_ptr<RequestCompletion> completion) const {
    if (!trace) {
        return completion;
    }
    return std::make_shared<RequestCompletion>([trace = trace, original = std::move(completion),
                                                started = monotonicNanos()](HttpResponse response) {
        traceOutcome(trace, response, started);
        original->complete(std::move(response));
    });
}

std::int64_t deadlineFrom(const HttpRequest& request, std::int64_t now) {
    return now + static_cast<std::int64_t>(request.timeoutMs) * 1000000;
}

void Engine::performHttpRequest(HttpRequest request,
                                std::shared_ptr<RequestCompletion> completion) {
    completion = traced(std::move(completion));
    auto task = [this, request = std::move(request), completion]() mutable {
        // The deadline counts from the start of the request's own work, not from its queueing.
        runRequest(request, completion, deadlineFrom(request, monotonicNanos()));
    };
    if (!resolverExecutor->submit(std::move(task))) {
        completion->complete(HttpResponse::failure("DNS resolver queue is full or shutting down"));
    }
}

void Engine::runRequest(HttpRequest& request, const std::shared_ptr<RequestCompletion>& completion,
                        std::int64_t deadline, const std::shared_ptr<WaitingCaller>& caller) {
    const std::int32_t timeoutMs = request.timeoutMs;
    try {
        auto context =
            std::make_shared<RequestContext>(std::move(request), completion, 0, deadline);
        context->caller = caller;
        auto connection = acquire(context->request, deadline);
        if (!connection) {
            completion->complete(HttpResponse::failure("Failed to acquire connection"));
            return;
        }
        dispatch(connection, context);
    } catch (const RequestFailure& failure) {
        completion->complete(failure.response());
    } catch (const DeadlinePassed&) {
        completion->complete(HttpResponse::timeout(timeoutMs));
    } catch (const std::exception& error) {
        completion->complete(HttpResponse::failure(std::string("Request failed: ") + error.what()));
    }
}

void Engine::dispatch(const Connection& connection, const Context& context) {
    using State = ConnectionState::State;
    bool accepted = false;
    // A waiting caller drives its request's connection itself, but only from its own thread:
    // a redirect or resend that another thread dispatches goes to the completion thread.
    const bool driven = context->caller && context->caller->onCallerThread();
    {
        std::lock_guard lock(connection->mutex);
        if (connection->socket.valid() && connection->state != State::Failed &&
            connection->state != State::Closed && connection->keepAlive) {
            if (driven) {
                connection->driver = context->caller->thread;
            }
            context->reusedConnection = connection->used;
            connection->pending.push_back(context);
            connection->writeBuffer += context->wireBytes;
            connection->used = true;
            connection->lastActivity = monotonicNanos();
            if (headerValueIs(context->request.headers, "Connection", "close")) {
                connection->keepAlive = false;
                connection->closeAfter = true;
            }
            if (connection->state == State::Idle) {
                connection->state = State::Active;
            }
            accepted = true;
        }
    }
    if (!accepted) {
        context->completion->complete(HttpResponse::failure("Connection unavailable"));
        return;
    }
    traceRequest(trace, context->wireBytes);
    if (driven) {
        // The caller's previous connection (a redirect's or a stale one) is no longer its own.
        WaitingCaller& caller = *context->caller;
        if (caller.connection && caller.connection != connection) {
            releaseDriver(caller.connection);
        }
        caller.connection = connection;
        return;
    }
    // Arming is itself seen by the completion thread's wait, so no separate wake-up notice is
    // needed to get the request written at once.
    arm(connection);
}

void Engine::shutdown() {
    if (shutDown) {
        return;
    }
    shutDown = true;
    // Queued tasks still run (and may still open connections) before the workers end.
    resolverExecutor->shutdown(false);
    stopping = true;
    poller->wake();
    if (workerThread.joinable()) {
        workerThread.join();
    }
    // Waiting callers see `stopping` within one slice of their wait and leave; their sockets
    // stay open until they have.
    {
        std::unique_lock lock(callersMutex);
        callersLeft.wait(lock, [this] { return callersInside == 0; });
    }

    std::vector<Connection> collected;
    {
        std::unique_lock lock(registryLock);
        for (auto& entry : registry) {
            collected.push_back(std::move(entry.second));
        }
        registry.clear();
    }
    for (const auto& connection : collected) {
        SocketHandle socket;
        std::deque<Context> abandoned;
        {
            std::lock_guard lock(connection->mutex);
            socket = connection->socket;
            connection->socket = SocketHandle();
            connection->state = ConnectionState::State::Closed;
            connection->keepAlive = false;
            connection->closeAfter = true;
            connection->tlsConnection.reset();
            // Abandoned, not completed: the callers' futures report broken_promise.
            abandoned.swap(connection->pending);
        }
        if (socket.valid()) {
            poller->remove(socket);
            closeSocket(socket);
        }
    }
    std::lock_guard lock(operationsMutex);
    pendingOperations.clear();
}

}  // namespace detail
}  // namespace zephrin
