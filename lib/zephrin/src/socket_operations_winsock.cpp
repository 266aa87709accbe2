// winsock2.h before anything that would pull in the older winsock.h.
#include <winsock2.h>
// (kept apart so that include sorting leaves the order alone)
#include <ws2tcpip.h>

#include <optional>
#include <stdexcept>

#include "addrinfo_endpoints.hpp"
#include "socket_operations.hpp"

namespace zephrin::detail {

namespace {

// Turns the platform-neutral handle value back into the SOCKET it was made from in startConnect.
SOCKET native(SocketHandle socket) {
    return static_cast<SOCKET>(socket.native());
}

}  // namespace

// Asks for Winsock 2.2. WSAStartup returns its error code directly instead of leaving it for
// WSAGetLastError. A throwing constructor never reaches the destructor, so a failed start is not
// matched by a WSACleanup.
SocketSubsystem::SocketSubsystem() {
    WSADATA data{};
    if (const int result = ::WSAStartup(MAKEWORD(2, 2), &data); result != 0) {
        throw std::runtime_error("WSAStartup failed: " + std::to_string(result));
    }
}

// Winsock counts starts, so this undoes exactly the one made by the constructor.
SocketSubsystem::~SocketSubsystem() {
    ::WSACleanup();
}

std::vector<Endpoint> resolveStream(const std::string& host, std::int32_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Limits the answer to stream sockets, so an address is not repeated for other socket types.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* resolved = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &resolved) != 0) {
        return {};
    }
    // The endpoints are built while the list is still allocated; it is released right after.
    std::vector<Endpoint> endpoints = endpointsFrom(resolved);
    ::freeaddrinfo(resolved);
    return endpoints;
}

std::optional<std::string> numericAddress(const Endpoint& endpoint) {
    return numericAddressOf<sockaddr, socklen_t>(endpoint, NI_NUMERICHOST);
}

SocketHandle startConnect(const Endpoint& endpoint, ConnectError& error) {
    // The overlapped flag is needed for use with a completion port, and the other flag keeps child
    // processes from inheriting the socket.
    const SOCKET socket = ::WSASocketW(endpoint.family, endpoint.type, endpoint.protocol, nullptr,
                                       0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        error = ConnectError{::WSAGetLastError(), false};
        return {};
    }
    u_long nonBlocking = 1;
    const BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // Has to come before connect, which would otherwise block until the peer answers or the
    // attempt times out.
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        error = ConnectError{::WSAGetLastError(), false};
        ::closesocket(socket);
        return {};
    }
    // The connect completes before the socket reaches the completion port (the acquiring
    // worker waits for it with select), so a plain non-blocking connect serves here.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(endpoint.address.data()),
                  static_cast<int>(endpoint.length)) == 0) {
        return SocketHandle(static_cast<SocketHandle::Native>(socket));
    }
    // The code is saved first, because closesocket may replace the thread's last error.
    const int code = ::WSAGetLastError();
    // WSAEWOULDBLOCK is the usual answer for a non-blocking connect: it is under way, and
    // checkConnect later tells how it ended.
    if (code == WSAEWOULDBLOCK || code == WSAEINPROGRESS) {
        return SocketHandle(static_cast<SocketHandle::Native>(socket));
    }
    error = ConnectError{code, code == WSAECONNREFUSED};
    ::closesocket(socket);
    return {};
}

ConnectProgress checkConnect(SocketHandle socket, ConnectError& error) {
    int pendingError = 0;
    int length = sizeof pendingError;
    // Reading SO_ERROR clears it, so the cause of a failed connect is seen by one call only. If
    // the query itself fails, its own error takes the place of the pending one.
    if (::getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pendingError),
                     &length) != 0) {
        pendingError = ::WSAGetLastError();
    }
    if (pendingError != 0) {
        error = ConnectError{pendingError, pendingError == WSAECONNREFUSED};
        return ConnectProgress::Failed;
    }
    sockaddr_storage peer{};
    int peerLength = sizeof peer;
    if (::getpeername(native(socket), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
        const int code = ::WSAGetLastError();
        // No pending error and no peer yet means the connect is still running, so the caller
        // should wait again.
        if (code == WSAENOTCONN) {
            return ConnectProgress::InProgress;
        }
        error = ConnectError{code, false};
        return ConnectProgress::Failed;
    }
    return ConnectProgress::Connected;
}

namespace {

// Splits milliseconds into the seconds and microseconds select wants: 2500 becomes 2 s and 500000
// µs. Zero makes select return at once.
timeval timeoutFor(int timeoutMs) {
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    return limit;
}

}  // namespace

// select rather than WSAPoll: WSAPoll does not report a failed connect on older Windows 10.
std::optional<std::size_t> waitForConnects(const std::vector<SocketHandle>& sockets,
                                           int timeoutMs) {
    // Winsock reports a successful connect in the write set and a failed one in the exception set,
    // so every socket goes into both.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    for (const SocketHandle socket : sockets) {
        FD_SET(native(socket), &writable);
        FD_SET(native(socket), &failed);
    }
    timeval limit = timeoutFor(timeoutMs);
    // Zero is a timeout and a negative value a failed select; both answer nothing.
    if (::select(0, nullptr, &writable, &failed, &limit) <= 0) {
        return std::nullopt;
    }
    // select leaves only the sockets with news in the sets, so the first one still present is the
    // answer, whether it connected or failed.
    for (std::size_t index = 0; index < sockets.size(); ++index) {
        if (FD_ISSET(native(sockets[index]), &writable) ||
            FD_ISSET(native(sockets[index]), &failed)) {
            return index;
        }
    }
    return std::nullopt;
}

// A connected socket is waited for with one WSAPoll entry, never with select: select hands
// every set a socket is in to the system as an entry of its own, and wine's server completes
// such a wait wrongly when the peer resets the connection between its looks at two entries of
// one socket (it asserts and aborts, and every process of the prefix hangs; see
// packaging/windows/wine-socket-wait-probe.sh). On Windows the two calls wait alike; WSAPoll
// reports a hang-up or reset as POLLHUP or POLLERR whatever was asked for.
namespace {

bool pollOne(SocketHandle socket, SHORT events, int timeoutMs) {
    WSAPOLLFD entry{};
    entry.fd = native(socket);
    entry.events = events;
    return ::WSAPoll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs) > 0;
}

}  // namespace

bool waitUntilReady(SocketHandle socket, bool forWrite, int timeoutMs) {
    return pollOne(socket, forWrite ? POLLWRNORM : POLLRDNORM, timeoutMs);
}

bool waitForSocket(SocketHandle socket, bool read, bool write, int timeoutMs) {
    const SHORT events = static_cast<SHORT>((read ? POLLRDNORM : 0) | (write ? POLLWRNORM : 0));
    return pollOne(socket, events, timeoutMs);
}

std::string describeSocketError(int code) {
    char text[256] = {};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    std::string description(text, length);
    // System messages end in a full stop and a line break, so "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                    description.back() == '.')) {
        description.pop_back();
    }
    // A code the system has no text for leaves the description empty, and 12345 is then given as
    // "error 12345".
    return description.empty() ? "error " + std::to_string(code) : description;
}

namespace {

// Winsock takes int lengths. 3000000000 becomes 2147483647 instead of turning negative in the
// cast; the caller learns from the result how much was moved.
int clampLength(std::size_t length) {
    return length > 0x7fffffff ? 0x7fffffff : static_cast<int>(length);
}

// Must directly follow the transfer, since another Winsock call could replace the last error. Zero
// is a close for receives and WouldBlock for sends, so Done never carries 0 bytes.
IoResult transferResult(int result, bool zeroIsClose) {
    if (result > 0) {
        return {IoResult::Status::Done, static_cast<std::size_t>(result), 0};
    }
    if (result == 0) {
        return {zeroIsClose ? IoResult::Status::Closed : IoResult::Status::WouldBlock, 0, 0};
    }
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
        return {IoResult::Status::WouldBlock, 0, 0};
    }
    return {IoResult::Status::Failed, 0, error};
}

}  // namespace

IoResult sendSome(SocketHandle socket, const char* data, std::size_t length) {
    return transferResult(::send(native(socket), data, clampLength(length), 0), false);
}

// Relies on the non-blocking mode set in startConnect. A length of 0 would make recv return 0 and
// read as Closed.
IoResult receiveSome(SocketHandle socket, char* buffer, std::size_t length) {
    return transferResult(::recv(native(socket), buffer, clampLength(length), 0), true);
}

// No flag here prevents waiting; the socket's own non-blocking mode does. The byte stays queued
// for the next receive.
IoResult peekByte(SocketHandle socket) {
    char byte = 0;
    return transferResult(::recv(native(socket), &byte, 1, MSG_PEEK), true);
}

// An invalid handle is ignored. The caller's copy is not reset, so it must not be used or closed
// again.
void closeSocket(SocketHandle socket) {
    if (socket.valid()) {
        ::closesocket(native(socket));
    }
}

}  // namespace zephrin::detail
