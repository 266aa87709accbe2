#pragma once

#include <memory>
#include <string>

namespace zephrin::test {

/// The loopback HTTP test server (tests/peers/http_server.py) and its port. On Linux each
/// object starts a server of its own. A Windows test program under wine cannot start a Linux
/// program, so there the run's servers, started beside ctest, are named by
/// VELM_TEST_HTTP_SERVER_PORTS (ports separated by spaces) and handed out in turn, so that a
/// test's second server is another origin; their answers depend on the request alone, so tests
/// can share them.
class TestServer {
  public:
    TestServer();
    int port() const { return port_; }
    std::string url(const std::string& path) const;

  private:
    std::shared_ptr<void> process_;
    int port_ = 0;
};

/// The platform's codes for a refused connection and for a connection reset by its peer, as
/// the engine's failure texts give them.
extern const int kConnectionRefusedCode;
extern const int kConnectionResetCode;

/// A port that was free a moment ago, for peers that cannot report the one they chose.
int freeLoopbackPort();
/// Waits (up to about 5 s) until something accepts connections on 127.0.0.1:`port`.
bool waitForListener(int port);

}  // namespace zephrin::test
