#pragma once

// The socket calls the engine makes, one implementation per platform
// (socket_operations_posix.cpp, socket_operations_winsock.cpp). Everything above this header
// and poller.hpp is platform-neutral: it sees SocketHandle values and the results below, never
// a descriptor, an errno value or a platform header.

#include <zephrin/socket_handle.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zephrin::detail {

/// Starts the platform's socket subsystem for as long as it lives (Winsock needs it; POSIX
/// has nothing to start). Raises std::runtime_error with the platform's text on failure, so a
/// constructed object always has a started subsystem to stop.
class SocketSubsystem {
  public:
    SocketSubsystem();
    ~SocketSubsystem();
    SocketSubsystem(const SocketSubsystem&) = delete;
    SocketSubsystem& operator=(const SocketSubsystem&) = delete;
};

/// One resolved address, kept as the platform's opaque socket address.
struct Endpoint {
    int family = 0;
    int type = 0;
    int protocol = 0;
    std::array<unsigned char, 128> address{};  ///< the size of a sockaddr_storage
    std::size_t length = 0;
};

/// Stream endpoints of `host` on `port`, in the resolver's order; empty when resolution fails.
std::vector<Endpoint> resolveStream(const std::string& host, std::int32_t port);

/// The numeric form of the endpoint's address ("127.0.0.1", "::1"); nothing when the platform
/// cannot format it.
std::optional<std::string> numericAddress(const Endpoint& endpoint);

/// Why a connect did not succeed: the platform's error code, and whether the peer refused it.
struct ConnectError {
    int code = 0;
    bool refused = false;
};

/// A new non-blocking socket with a connect to `endpoint` under way (or done), or the invalid
/// handle with `error` filled when the socket cannot be made or the connect cannot start.
SocketHandle startConnect(const Endpoint& endpoint, ConnectError& error);

enum class ConnectProgress { InProgress, Connected, Failed };

/// How a started connect stands; Failed fills `error`.
ConnectProgress checkConnect(SocketHandle socket, ConnectError& error);

/// Waits at most `timeoutMs` until the connect of one of `sockets` has finished, either way;
/// answers that socket's index, or nothing when the time ran out first.
std::optional<std::size_t> waitForConnects(const std::vector<SocketHandle>& sockets, int timeoutMs);

/// Waits at most `timeoutMs` until `socket` can be written (`forWrite`) or read without
/// blocking; answers whether it can.
bool waitUntilReady(SocketHandle socket, bool forWrite, int timeoutMs);

/// Waits at most `timeoutMs` until `socket` can be read (`read`) or written (`write`) without
/// blocking, or has an error or hang-up to report; answers whether anything happened.
bool waitForSocket(SocketHandle socket, bool read, bool write, int timeoutMs);

/// The platform's description of a socket error code ("Network is unreachable").
std::string describeSocketError(int code);

/// The result of one non-blocking transfer.
struct IoResult {
    enum class Status { Done, WouldBlock, Closed, Failed };
    Status status = Status::Failed;
    std::size_t bytes = 0;  ///< Done: bytes moved (never 0)
    int code = 0;           ///< Failed: the platform's error code
};

/// Sends without blocking and without raising any signal for a vanished peer.
IoResult sendSome(SocketHandle socket, const char* data, std::size_t length);
/// Receives without blocking; Closed is the peer's orderly close.
IoResult receiveSome(SocketHandle socket, char* buffer, std::size_t length);
/// Looks at the next byte without consuming it and without blocking.
IoResult peekByte(SocketHandle socket);
void closeSocket(SocketHandle socket);

}  // namespace zephrin::detail
