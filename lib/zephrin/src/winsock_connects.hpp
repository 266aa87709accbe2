#pragma once

// Windows only. A socket's connect is issued by the completion port (ConnectEx), whose
// completion is the socket's first write-readiness notice; a plain non-blocking connect would
// give the port nothing to report. The socket operations leave the target here when they open
// the socket, the poller takes it when the engine first arms writing, and the outcome waits
// here for the connect check.

#include <winsock2.h>

#include <optional>

#include "socket_operations.hpp"

namespace zephrin::detail::winsock {

void rememberConnectTarget(SOCKET socket, const Endpoint& endpoint);
/// The target of a connect not issued yet, taken out.
std::optional<Endpoint> takeConnectTarget(SOCKET socket);
/// The connect's outcome: 0 or a Winsock error code.
void recordConnectResult(SOCKET socket, int code);
/// The outcome, taken out; nothing while the connect is still under way.
std::optional<int> takeConnectResult(SOCKET socket);
/// Drops whatever is kept for a socket being closed.
void forgetSocket(SOCKET socket);

}  // namespace zephrin::detail::winsock
