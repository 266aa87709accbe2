#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "zephrin/tls.hpp"

namespace zephrin::testing {

/// Directory holding the throw-away PKI made by tests/peers/tls/make_certs.sh, created once per
/// test process and removed at exit.
const std::string& testPkiDirectory();
std::string pkiFile(const std::string& name);

/// `openssl s_server` on 127.0.0.1 with a port chosen by the system; stopped on destruction.
class OpenSslServer {
  public:
    /// `certificate` names a pair "<name>.pem"/"<name>.key" of the test PKI.
    OpenSslServer(const std::string& certificate, const std::vector<std::string>& extraArguments);
    ~OpenSslServer();
    OpenSslServer(const OpenSslServer&) = delete;
    OpenSslServer& operator=(const OpenSslServer&) = delete;

    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = 0;
};

/// A connected non-blocking TCP socket to 127.0.0.1:port; closed on destruction.
class LoopbackSocket {
  public:
    explicit LoopbackSocket(int port);
    ~LoopbackSocket();
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

/// Drives `handshake` the way the engine does, one step per readiness notice, until it finishes,
/// fails or the time runs out. Answers whether it finished.
bool driveHandshake(SSLConnection& connection, int fd, const std::string& host,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));

/// Waits until `fd` is readable or writable (or a short time has passed).
void waitForReadiness(int fd);

}  // namespace zephrin::testing
