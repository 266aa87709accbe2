#pragma once

#include <memory>
#include <string>

#include "peer_process.hpp"

namespace zephrin::test {

/// A throw-away self-signed certificate for 127.0.0.1 and localhost in a private directory.
class TestCertificate {
  public:
    TestCertificate();
    ~TestCertificate();
    const std::string& directory() const { return directory_; }
    std::string certificatePath() const { return directory_ + "/cert.pem"; }
    std::string keyPath() const { return directory_ + "/key.pem"; }

  private:
    std::string directory_;
};

/// nginx serving a small JSON body over TLS on 127.0.0.1, keep-alive on, with the connection
/// serial number in "X-Connection". Absent nginx leaves `available()` false.
class TlsNginx {
  public:
    /// `keepaliveSeconds`: how long nginx keeps an idle connection before closing it.
    explicit TlsNginx(const TestCertificate& certificate, int keepaliveSeconds = 75);
    bool available() const { return process != nullptr; }
    int port() const { return port_; }
    std::string url(const std::string& scheme, const std::string& path) const;

  private:
    std::unique_ptr<PeerProcess> process;
    int port_ = 0;
};

/// The nginx program, or empty when it is not installed.
std::string findNginx();

}  // namespace zephrin::test
