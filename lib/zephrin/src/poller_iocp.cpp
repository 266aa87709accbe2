// The completion-port backend. A wait for readiness is a zero-byte overlapped WSARecv or WSASend:
// it completes when the socket can be read or written and pins no buffer meanwhile. Sockets
// arrive here connected (the connect check waits for them with select). Wake-ups are posted
// notices without an operation.
// winsock2.h before anything that would pull in the older winsock.h.
#include <winsock2.h>
// (kept apart so that include sorting leaves the order alone)
#include <windows.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

#include "poller.hpp"

namespace zephrin::detail {

namespace {

constexpr ULONG_PTR wakeKey = 1;

/// One outstanding readiness operation. The platform writes into `overlapped` until the
/// operation's notice has been dequeued, so the record lives until then.
struct Operation {
    OVERLAPPED overlapped{};
    SOCKET socket = INVALID_SOCKET;
    std::uint64_t token = 0;
    bool write = false;
    bool removed = false;  ///< the socket was removed; its notice is dropped
};

SOCKET native(SocketHandle socket) {
    return static_cast<SOCKET>(socket.native());
}

}  // namespace

struct Poller::State {
    HANDLE port = nullptr;
    std::mutex mutex;
    std::unordered_map<OVERLAPPED*, std::unique_ptr<Operation>> operations;

    /// Starts one operation; answers whether it is under way (its notice will come).
    bool start(SOCKET socket, std::uint64_t token, bool write) {
        auto operation = std::make_unique<Operation>();
        operation->socket = socket;
        operation->token = token;
        operation->write = write;
        Operation* raw = operation.get();
        {
            std::lock_guard lock(mutex);
            operations.emplace(&raw->overlapped, std::move(operation));
        }
        WSABUF nothing{0, nullptr};
        DWORD bytes = 0;
        DWORD flags = 0;
        const int result =
            write ? ::WSASend(socket, &nothing, 1, &bytes, 0, &raw->overlapped, nullptr)
                  : ::WSARecv(socket, &nothing, 1, &bytes, &flags, &raw->overlapped, nullptr);
        if (result == 0 || ::WSAGetLastError() == WSA_IO_PENDING) {
            return true;
        }
        std::lock_guard lock(mutex);
        operations.erase(&raw->overlapped);
        return false;
    }
};

Poller::Poller() : state_(std::make_unique<State>()) {
    state_->port = ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (state_->port == nullptr) {
        throw std::runtime_error("CreateIoCompletionPort failed: " +
                                 std::to_string(::GetLastError()));
    }
}

Poller::~Poller() {
    // Sockets are closed by now, which cancels their operations; their notices are collected
    // before the records go, since the platform writes into them until then.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->operations.empty()) {
                break;
            }
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            // Still owned by the platform: leaking them is the only safe choice.
            std::lock_guard lock(state_->mutex);
            for (auto& entry : state_->operations) {
                entry.second.release();
            }
            state_->operations.clear();
            break;
        }
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        ::GetQueuedCompletionStatus(state_->port, &bytes, &key, &overlapped, 50);
        if (overlapped != nullptr) {
            std::lock_guard lock(state_->mutex);
            state_->operations.erase(overlapped);
        }
    }
    ::CloseHandle(state_->port);
}

const char* Poller::waitName() {
    return "GetQueuedCompletionStatus";
}

int Poller::add(SocketHandle socket, std::uint64_t token) {
    const HANDLE port = ::CreateIoCompletionPort(reinterpret_cast<HANDLE>(native(socket)),
                                                 state_->port, static_cast<ULONG_PTR>(token), 0);
    return port == state_->port ? 0 : static_cast<int>(::GetLastError());
}

Directions Poller::arm(SocketHandle socket, std::uint64_t token, Directions wanted,
                       Directions armed) {
    // One operation per direction: a direction already waiting keeps its operation.
    Directions after = armed;
    if (wanted.read && !armed.read) {
        after.read = state_->start(native(socket), token, false);
    }
    if (wanted.write && !armed.write) {
        after.write = state_->start(native(socket), token, true);
    }
    return after;
}

void Poller::remove(SocketHandle socket) {
    std::lock_guard lock(state_->mutex);
    for (auto& entry : state_->operations) {
        if (entry.second->socket == native(socket)) {
            entry.second->removed = true;
        }
    }
}

void Poller::wake() {
    ::PostQueuedCompletionStatus(state_->port, 0, wakeKey, nullptr);
}

int Poller::wait(std::vector<PollEvent>& events, int timeoutMs) {
    events.clear();
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    const BOOL succeeded = ::GetQueuedCompletionStatus(state_->port, &bytes, &key, &overlapped,
                                                       static_cast<DWORD>(timeoutMs));
    const DWORD error = succeeded ? 0 : ::GetLastError();
    if (overlapped == nullptr) {
        // A wake-up, a timeout (WAIT_TIMEOUT, 258) or a failure of the wait itself.
        return succeeded || error == WAIT_TIMEOUT ? 0 : static_cast<int>(error);
    }
    std::unique_ptr<Operation> operation;
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->operations.find(overlapped);
        if (found == state_->operations.end()) {
            return 0;
        }
        operation = std::move(found->second);
        state_->operations.erase(found);
    }
    if (operation->removed || error == ERROR_OPERATION_ABORTED) {
        return 0;
    }
    // The port reports a failed operation with a system error code; Winsock's own code (the one
    // the socket calls would give) comes from the operation's result.
    int code = 0;
    if (error != 0) {
        DWORD transferred = 0;
        DWORD flags = 0;
        code = ::WSAGetOverlappedResult(operation->socket, overlapped, &transferred, FALSE, &flags)
                   ? 0
                   : ::WSAGetLastError();
        if (code == 0) {
            code = static_cast<int>(error);
        }
    }
    events.push_back(
        PollEvent{operation->token, Directions{!operation->write, operation->write}, code});
    return 0;
}

}  // namespace zephrin::detail
