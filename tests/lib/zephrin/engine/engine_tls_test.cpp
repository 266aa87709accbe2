// HTTPS through the engine: keep-alive over TLS with nginx, scheme separation in the pool,
// and handshake failures against openssl s_server.
#include <gtest/gtest.h>

#include <zephrin/tls.hpp>

#include "engine_test_support.hpp"
#include "tls_peers.hpp"

namespace zephrin::test {
namespace {

std::shared_ptr<OpenSSLContext> trustingContext(const TestCertificate& certificate) {
    auto context = std::make_shared<OpenSSLContext>();
    context->loadCaBundleFile(certificate.certificatePath());
    return context;
}

class EngineTlsTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!nginx.available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
    }
    TestCertificate certificate;
    TlsNginx nginx{certificate};
    std::shared_ptr<AsyncHttpClient> client = makeClient(trustingContext(certificate));
};

TEST_F(EngineTlsTest, KeepAliveConnectionCarriesManyRequests) {
    std::string first;
    for (int i = 0; i < 5; ++i) {
        const auto response = client->execute(get(nginx.url("https", "/")));
        ASSERT_EQ(response.statusCode, 200) << response.statusMessage;
        EXPECT_EQ(response.body(), R"({"ok":true})");
        if (i == 0) {
            first = response.getHeader("X-Connection");
        }
        EXPECT_EQ(response.getHeader("X-Connection"), first);
    }
}

TEST_F(EngineTlsTest, HttpAndHttpsOnOnePortNeverShareAConnection) {
    const auto secure = client->execute(get(nginx.url("https", "/")));
    ASSERT_EQ(secure.statusCode, 200) << secure.statusMessage;
    // Plain HTTP on the TLS port: nginx refuses it, which only a new plain connection sees.
    EXPECT_EQ(client->execute(get(nginx.url("http", "/"))).statusCode, 400);
    const auto again = client->execute(get(nginx.url("https", "/")));
    EXPECT_EQ(again.statusCode, 200);
    EXPECT_EQ(again.getHeader("X-Connection"), secure.getHeader("X-Connection"));
}

TEST(EngineTlsIdleTest, ConnectionClosedByTheServerWhileIdleIsNotReused) {
    TestCertificate certificate;
    TlsNginx nginx(certificate, 1);
    if (!nginx.available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    auto client = makeClient(trustingContext(certificate));
    const auto first = client->execute(get(nginx.url("https", "/")));
    ASSERT_EQ(first.statusCode, 200) << first.statusMessage;
    // nginx closes the idle connection (close alert, then FIN) after one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    const auto second = client->execute(get(nginx.url("https", "/")));
    EXPECT_EQ(second.statusCode, 200) << second.statusMessage;
    EXPECT_NE(second.getHeader("X-Connection"), first.getHeader("X-Connection"));
}

TEST_F(EngineTlsTest, UntrustedCertificateFailsTheHandshake) {
    auto untrusting = makeClient(std::make_shared<OpenSSLContext>());
    const auto response = untrusting->execute(get(nginx.url("https", "/")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.statusMessage.rfind("SSL handshake failed: ", 0), 0u)
        << response.statusMessage;
    // The self-signed test certificate has no trusted issuer: the reason says so and names the
    // variable that can fix it.
    EXPECT_EQ(response.cause, FailureCause::TlsHandshakeFailed);
    EXPECT_EQ(response.failureReason,
              "TLS handshake failed: certificate verify failed: self-signed certificate; "
              "SSL_CERT_FILE can name a CA bundle that holds the issuer");
}

class EngineTlsFailureTest : public testing::Test {
  protected:
    TestCertificate certificate;
};

TEST_F(EngineTlsFailureTest, OldProtocolOnlyServerFailsTheHandshake) {
    const int port = freeLoopbackPort();
    PeerProcess server(
        {"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
         certificate.certificatePath(), "-key", certificate.keyPath(), "-tls1_1", "-cipher",
         "ALL:@SECLEVEL=0", "-www"},
        false);
    ASSERT_TRUE(waitForListener(port));
    auto client = makeClient(trustingContext(certificate));
    const auto response = client->execute(get("https://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.statusMessage.rfind("SSL handshake failed: ", 0), 0u)
        << response.statusMessage;
    EXPECT_EQ(response.cause, FailureCause::TlsHandshakeFailed);
    EXPECT_EQ(response.failureReason.rfind("TLS handshake failed: ", 0), 0u);
    EXPECT_EQ(response.failureReason.find("SSL_CERT_FILE"), std::string::npos)
        << "a protocol mismatch is no trust problem";
}

TEST_F(EngineTlsFailureTest, ServerThatNeverHandshakesEndsAtTheDeadline) {
    TestServer silent;  // speaks no TLS: reads the ClientHello and waits
    auto client = makeClient(trustingContext(certificate));
    const double cpuBefore = processCpuSeconds();
    const auto response =
        client->execute(get("https://127.0.0.1:" + std::to_string(silent.port()) + "/hang", 700));
    // Waiting for the server must not busy-loop on a socket that is always writable.
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.1);
    EXPECT_EQ(response.statusCode, 408) << response.statusMessage;
    EXPECT_EQ(response.rawBody, "Request timed out after 700 ms");
}

TEST_F(EngineTlsFailureTest, WorkingServerAnswersOverTls) {
    const int port = freeLoopbackPort();
    PeerProcess server(
        {"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
         certificate.certificatePath(), "-key", certificate.keyPath(), "-www"},
        false);
    ASSERT_TRUE(waitForListener(port));
    auto client = makeClient(trustingContext(certificate));
    const auto response = client->execute(get("https://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(response.statusCode, 200) << response.statusMessage;
}

}  // namespace
}  // namespace zephrin::test
