#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tls_test_peer.hpp"
#include "zephrin/tls.hpp"

namespace zephrin {
namespace {

using testing::driveHandshake;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::LoopbackSocket;
using testing::OpenSslServer;
using testing::pkiFile;

std::shared_ptr<OpenSSLContext> trustingTestRoot() {
    auto context = std::make_shared<OpenSSLContext>();
    context->loadCaBundleFile(pkiFile("ca.pem"));
    return context;
}

struct HandshakeCase {
    std::string name;
    std::string certificate;
    std::vector<std::string> serverArguments;
    std::string host;
    bool succeeds;
    std::string reason;  // part of OpenSSL's text expected on failure
};

void PrintTo(const HandshakeCase& c, std::ostream* out) {
    *out << c.name;
}

class HandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(HandshakeTest, VerifiesThePeer) {
    const HandshakeCase& c = GetParam();
    OpenSslServer server(c.certificate, c.serverArguments);
    LoopbackSocket socket(server.port());
    auto connection = trustingTestRoot()->createConnection();

    const bool finished = driveHandshake(*connection, socket.fd(), c.host);

    if (c.succeeds) {
        EXPECT_TRUE(finished) << connection->lastError();
        EXPECT_EQ(connection->state(), SSLState::Connected);
        EXPECT_THAT(connection->lastError(), IsEmpty());
    } else {
        EXPECT_FALSE(finished);
        EXPECT_EQ(connection->state(), SSLState::Error);
        EXPECT_THAT(connection->lastError(), HasSubstr(c.reason));
        // Error is final: another step changes nothing.
        EXPECT_FALSE(connection->handshake(SocketHandle::fromDescriptor(socket.fd()), c.host));
        EXPECT_EQ(connection->state(), SSLState::Error);
    }
}

// Every failing case differs from a passing one in exactly one respect, so the failure is
// caused by that respect.
INSTANTIATE_TEST_SUITE_P(
    Peers, HandshakeTest,
    ::testing::Values(
        HandshakeCase{"TrustedChainByName", "good", {}, "localhost", true, ""},
        HandshakeCase{"TrustedChainByAddress", "good", {}, "127.0.0.1", true, ""},
        HandshakeCase{
            "UnknownRoot", "untrusted", {}, "localhost", false, "certificate verify failed"},
        HandshakeCase{
            "OtherHostName", "wronghost", {}, "localhost", false, "certificate verify failed"},
        HandshakeCase{
            "OtherAddress", "ipother", {}, "127.0.0.1", false, "certificate verify failed"},
        HandshakeCase{"Expired", "expired", {}, "localhost", false, "certificate verify failed"},
        HandshakeCase{"Tls11OnlyServer",
                      "good",
                      {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"},
                      "localhost",
                      false,
                      "protocol"},
        // The server answers with the localhost certificate only to clients naming localhost.
        HandshakeCase{"SendsServerName",
                      "wronghost",
                      {"-servername", "localhost", "-cert2", pkiFile("good.pem"), "-key2",
                       pkiFile("good.key")},
                      "localhost",
                      true,
                      ""}),
    [](const ::testing::TestParamInfo<HandshakeCase>& info) { return info.param.name; });

TEST(HandshakeSettingsTest, HostNameCheckCanBeTurnedOff) {
    OpenSslServer server("wronghost", {});
    LoopbackSocket socket(server.port());
    auto context = trustingTestRoot();
    context->setVerifyHostname(false);
    auto connection = context->createConnection();

    EXPECT_TRUE(driveHandshake(*connection, socket.fd(), "localhost")) << connection->lastError();
}

TEST(HandshakeSettingsTest, DefaultContextTrustsSslCertFile) {
    OpenSslServer server("good", {});
    LoopbackSocket socket(server.port());
    const char* previous = std::getenv("SSL_CERT_FILE");
    const std::string saved = previous ? previous : "";
    setenv("SSL_CERT_FILE", pkiFile("ca.pem").c_str(), 1);
    OpenSSLContext context;
    if (previous) {
        setenv("SSL_CERT_FILE", saved.c_str(), 1);
    } else {
        unsetenv("SSL_CERT_FILE");
    }
    auto connection = context.createConnection();

    EXPECT_TRUE(driveHandshake(*connection, socket.fd(), "localhost")) << connection->lastError();
}

TEST(HandshakeSettingsTest, DefaultContextDoesNotTrustTheTestRoot) {
    OpenSslServer server("good", {});
    LoopbackSocket socket(server.port());
    OpenSSLContext context;
    auto connection = context.createConnection();

    EXPECT_FALSE(driveHandshake(*connection, socket.fd(), "localhost"));
    EXPECT_THAT(connection->lastError(), HasSubstr("certificate verify failed"));
}

// Reads until the connection reports the peer's close or an error.
std::string readToEnd(SSLConnection& connection, int fd) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[8192];
    while (std::chrono::steady_clock::now() < deadline) {
        const std::int32_t n = connection.read(buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 || connection.state() == SSLState::Closed) {
            break;
        } else {
            testing::waitForReadiness(fd);
        }
    }
    return received;
}

TEST(ConnectionTest, ExchangesDataAndSeesThePeersCloseAlert) {
    OpenSslServer server("good", {});
    LoopbackSocket socket(server.port());
    auto connection = trustingTestRoot()->createConnection();
    ASSERT_TRUE(driveHandshake(*connection, socket.fd(), "localhost")) << connection->lastError();

    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    std::size_t sent = 0;
    while (sent < request.size()) {
        const std::int32_t n = connection->write(request.data() + sent, request.size() - sent);
        ASSERT_GE(n, 0) << connection->lastError();
        sent += static_cast<std::size_t>(n);
    }
    const std::string response = readToEnd(*connection, socket.fd());

    EXPECT_THAT(response, ::testing::StartsWith("HTTP/1.0 200 ok"));
    EXPECT_EQ(connection->state(), SSLState::Closed);
    EXPECT_EQ(connection->lastError(), "SSL connection closed");
    char buffer[16];
    EXPECT_EQ(connection->read(buffer, sizeof buffer), -1);
    EXPECT_EQ(connection->write("x", 1), -1);
}

TEST(ConnectionTest, RefusesDataBeforeTheHandshakeAndAfterClose) {
    OpenSslServer server("good", {});
    LoopbackSocket socket(server.port());
    auto connection = trustingTestRoot()->createConnection();
    char buffer[16];

    EXPECT_EQ(connection->state(), SSLState::Created);
    EXPECT_EQ(connection->read(buffer, sizeof buffer), -1);
    EXPECT_EQ(connection->write("x", 1), -1);

    ASSERT_TRUE(driveHandshake(*connection, socket.fd(), "localhost"));
    EXPECT_FALSE(connection->isHandshaking());
    connection->close();
    EXPECT_EQ(connection->state(), SSLState::Closed);
    EXPECT_FALSE(connection->handshake(SocketHandle::fromDescriptor(socket.fd()), "localhost"));
    EXPECT_EQ(connection->write("x", 1), -1);
    connection->close();  // a second close is harmless
}

// A send on a connection that can no longer carry data fails with EPIPE, which raises SIGPIPE
// unless the send asks not to; with the signal's default action the whole process would end.
// Shutting down our own sending side gives that EPIPE on every run.
TEST(ConnectionTest, BrokenPipeFailsTheWriteWithoutASignal) {
    struct sigaction previous {};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGPIPE, &defaultAction, &previous);

    OpenSslServer server("good", {});
    LoopbackSocket socket(server.port());
    auto connection = trustingTestRoot()->createConnection();
    ASSERT_TRUE(driveHandshake(*connection, socket.fd(), "localhost")) << connection->lastError();
    ASSERT_EQ(::shutdown(socket.fd(), SHUT_WR), 0);

    EXPECT_EQ(connection->write("GET / HTTP/1.1\r\n\r\n", 18), -1);
    EXPECT_EQ(connection->state(), SSLState::Error);

    sigaction(SIGPIPE, &previous, nullptr);
}

// A peer that accepts the TCP connection (through the kernel's backlog) but never answers.
class SilentListener {
  public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(ConnectionTest, StepWithoutTheServersAnswerWaits) {
    SilentListener server;
    LoopbackSocket socket(server.port());
    auto connection = trustingTestRoot()->createConnection();

    for (int step = 0; step < 3; ++step) {
        EXPECT_FALSE(connection->handshake(SocketHandle::fromDescriptor(socket.fd()), "localhost"));
        EXPECT_EQ(connection->state(), SSLState::Handshaking);
        EXPECT_TRUE(connection->isHandshaking());
        EXPECT_TRUE(connection->isHandshakeInProgress());
        EXPECT_THAT(connection->lastError(), IsEmpty());
    }
    char buffer[16];
    EXPECT_EQ(connection->read(buffer, sizeof buffer), -1);
}

TEST(ConnectionTest, BindingAnInvalidSocketFails) {
    auto connection = trustingTestRoot()->createConnection();

    EXPECT_FALSE(connection->handshake(SocketHandle(), "localhost"));
    EXPECT_EQ(connection->state(), SSLState::Error);
    EXPECT_EQ(connection->lastError(), "Failed to set socket for SSL");
}

}  // namespace
}  // namespace zephrin
