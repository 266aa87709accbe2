// The synchronous caller's side of the engine. A caller of execute() does its request's work
// on its own thread: it acquires the connection, dispatches the request, and then drives that
// one connection (writes, waits for its socket, reads, cuts the response, follows redirects and
// resends) until the request has its outcome. Handing the request to the completion thread and
// back would wake a sleeping core twice for every request; the completion thread keeps the
// asynchronous requests, the idle sweep and every connection that no caller drives.
//
// Who touches a driven connection: its caller, for everything; the completion thread's sweep,
// for its deadline only (the caller meets the same deadline itself, so that is a safety net);
// acquisition on other threads only once it is idle again. A notice for it that reaches the
// completion thread is left to the caller, which meets whatever it announced on its own
// socket calls.
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "engine.hpp"
#include "monotonic_clock.hpp"

namespace zephrin::detail {

namespace {

/// The longest single wait of a caller: it looks at least this often whether the client is
/// shutting down, or whether another thread has ended its request.
constexpr int kWaitSliceMs = 100;

/// How long a caller looks at its socket, yielding its core between looks, before it sleeps.
/// A sleep costs more than itself: a core left idle is slow to wake (some 35 us in a virtual
/// machine), and a quick server's answer then waits for that. Looking keeps the core awake;
/// it pays when the answer comes within the time, and only then.
constexpr std::int64_t kLookNanos = 50000;
/// After a look that came to nothing, the waits on that connection skip looking for twice as
/// many waits as the time before (1, 2, 4 ... at most this many), so that a slow server, or a
/// machine where the server cannot run while the caller looks, costs next to nothing.
constexpr std::uint32_t kMostWaitsWithoutLooking = 64;

/// Waits until the socket is ready or the slice (or the deadline) ends, looking first when
/// `look`; answers whether a look found it ready.
bool awaitSocket(SocketHandle socket, Directions wanted, std::int64_t deadline, bool look) {
    if (look) {
        const std::int64_t until = std::min(monotonicNanos() + kLookNanos, deadline);
        do {
            if (waitForSocket(socket, wanted.read, wanted.write, 0)) {
                return true;
            }
            // Lets a peer that shares this core (a server, a thread of this process) answer.
            std::this_thread::yield();
        } while (monotonicNanos() < until);
    }
    waitForSocket(socket, wanted.read, wanted.write,
                  std::min(millisecondsUntil(deadline), kWaitSliceMs));
    return false;
}

}  // namespace

void WaitingCaller::deliver(HttpResponse outcome) {
    {
        std::lock_guard lock(mutex);
        response = std::move(outcome);
        done.store(true, std::memory_order_release);
    }
    delivered.notify_all();
}

HttpResponse Engine::execute(HttpRequest request) {
    // Counted so that shutdown waits until this call has left before closing its sockets. The
    // count is dropped (and shutdown notified) under the lock: once shutdown can see zero, this
    // call touches the engine no more.
    {
        std::lock_guard lock(callersMutex);
        ++callersInside;
    }
    struct Leave {
        Engine& engine;
        ~Leave() {
            std::lock_guard lock(engine.callersMutex);
            --engine.callersInside;
            engine.callersLeft.notify_all();
        }
    } leave{*this};

    auto caller = std::make_shared<WaitingCaller>();
    const auto completion = traced(std::make_shared<RequestCompletion>(
        [caller](HttpResponse response) { caller->deliver(std::move(response)); }));
    const auto deadline = deadlineFrom(request, monotonicNanos());
    runRequest(request, completion, deadline, caller);
    drive(*caller, deadline);
    if (!caller->done.load(std::memory_order_acquire)) {
        // Shut down while waiting: the request is abandoned, as a future's would be.
        throw std::future_error(std::future_errc::broken_promise);
    }
    std::lock_guard lock(caller->mutex);
    return std::move(*caller->response);
}

void Engine::drive(WaitingCaller& caller, std::int64_t deadline) {
    using State = ConnectionState::State;
    // However the wait ends, the connection goes back to the completion thread: a connection
    // left marked as driven would never be armed again.
    struct Release {
        Engine& engine;
        WaitingCaller& caller;
        ~Release() {
            if (caller.connection) {
                engine.releaseDriver(caller.connection);
                caller.connection = nullptr;
            }
        }
    } release{*this, caller};
    while (!caller.done.load(std::memory_order_acquire) && !stopping) {
        const Connection connection = caller.connection;
        if (!connection) {
            // The request is in other hands: a deadline ended it on the completion thread, or
            // a redirect or resend was dispatched by another thread. Its outcome comes here.
            std::unique_lock lock(caller.mutex);
            caller.delivered.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs),
                                      [&] { return caller.done.load(std::memory_order_acquire); });
            continue;
        }
        // Checks the deadline, then writes, reads and cuts what the socket allows; may end the
        // request or move it to another connection (a redirect, a resend).
        processIo(connection);
        if (caller.done.load(std::memory_order_acquire) || caller.connection != connection) {
            continue;
        }
        SocketHandle socket;
        Directions wanted;
        bool look = false;
        {
            std::lock_guard lock(connection->mutex);
            if (connection->socket.valid() && connection->state != State::Failed &&
                connection->state != State::Closed && connection->driver == caller.thread &&
                !connection->pending.empty()) {
                socket = connection->socket;
                wanted = wantedDirections(*connection);
                look = connection->waitsBeforeLooking == 0;
                if (!look) {
                    --connection->waitsBeforeLooking;
                }
            }
        }
        if (!socket.valid()) {
            // Nothing of this caller's waits on the connection any more.
            releaseDriver(connection);
            caller.connection = nullptr;
            continue;
        }
        // The socket's own error and hang-up end the wait too; a wait that ends at the deadline
        // is followed by processIo's deadline check.
        const bool found = awaitSocket(socket, wanted, deadline, look);
        if (look) {
            std::lock_guard lock(connection->mutex);
            connection->lookBackoff = found ? 0
                                            : std::min(std::max(2 * connection->lookBackoff, 1u),
                                                       kMostWaitsWithoutLooking);
            connection->waitsBeforeLooking = connection->lookBackoff;
        }
    }
}

void Engine::releaseDriver(const Connection& connection) {
    {
        std::lock_guard lock(connection->mutex);
        if (connection->driver != std::this_thread::get_id()) {
            return;  // another caller took it over once it was idle
        }
        connection->driver = std::thread::id();
    }
    // A request dispatched on it from another thread while this caller still drove it was not
    // armed then; with nothing waiting this makes no call at all.
    arm(connection);
}

bool Engine::runFollowUp(const Context& context, std::function<void()> task) {
    if (context->caller && context->caller->onCallerThread()) {
        task();
        return true;
    }
    return resolverExecutor->submit(std::move(task));
}

}  // namespace zephrin::detail
