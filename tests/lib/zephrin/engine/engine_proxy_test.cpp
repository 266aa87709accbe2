// Requests through an HTTP proxy: absolute form for http://, a CONNECT tunnel for https://,
// refusals that say why, and proxied connections pooled apart from direct ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zephrin/tls.hpp>

#include <fstream>

#include "engine_test_support.hpp"
#include "peer_process.hpp"
#include "tls_peers.hpp"

namespace zephrin::test {
namespace {

using testing::HasSubstr;

HttpRequest through(HttpRequest request, int proxyPort, std::string authorization = {}) {
    request.proxy = HttpProxy{"127.0.0.1", proxyPort, std::move(authorization)};
    return request;
}

/// tinyproxy on 127.0.0.1, optionally asking for Basic credentials. Absent tinyproxy leaves
/// `available()` false.
class TinyProxy {
  public:
    explicit TinyProxy(const std::string& credentials = {}) {
        if (!haveProgram("tinyproxy")) {
            return;
        }
        directory_ = makeTempDirectory();
        port_ = freeLoopbackPort();
        std::ofstream config(directory_ + "/tinyproxy.conf");
        config << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
               << "LogLevel Error\nLogFile \"" << directory_ << "/tinyproxy.log\"\n";
        if (!credentials.empty()) {
            config << "BasicAuth " << credentials << "\n";
        }
        config.close();
        process = std::make_unique<PeerProcess>(
            std::vector<std::string>{"tinyproxy", "-d", "-c", directory_ + "/tinyproxy.conf"},
            false);
        if (!waitForListener(port_)) {
            throw std::runtime_error("tinyproxy did not start");
        }
    }
    ~TinyProxy() {
        process.reset();
        if (!directory_.empty()) {
            removeDirectory(directory_);
        }
    }
    bool available() const { return process != nullptr; }
    int port() const { return port_; }

  private:
    std::string directory_;
    std::unique_ptr<PeerProcess> process;
    int port_ = 0;
};

class EngineProxyTest : public testing::Test {
  protected:
    TestServer server;
    std::shared_ptr<AsyncHttpClient> client = makeClient();
};

// The test server reads absolute-form targets too, so it can stand in for a plain proxy and
// show exactly what reached it.
TEST_F(EngineProxyTest, PlainRequestGoesToTheProxyInAbsoluteForm) {
    const auto response = client->execute(
        through(get("http://origin.invalid:8080/echo?x=1"), server.port(), "Basic YWxpY2U6cHc="));
    ASSERT_EQ(response.statusCode, 200) << response.statusMessage;
    EXPECT_THAT(response.body(), HasSubstr(R"("path": "http://origin.invalid:8080/echo?x=1")"));
    EXPECT_THAT(response.body(), HasSubstr(R"(["Proxy-Authorization", "Basic YWxpY2U6cHc="])"));
    EXPECT_THAT(response.body(), HasSubstr(R"(["Host", "origin.invalid:8080"])"));
}

TEST_F(EngineProxyTest, ProxiedAndDirectConnectionsArePooledApart) {
    const auto tagOf = [](const HttpResponse& response) {
        EXPECT_EQ(response.statusCode, 200) << response.statusMessage;
        return response.getHeader("X-Connection");
    };
    const std::string direct = tagOf(client->execute(get(server.url("/json"))));
    const std::string proxied =
        tagOf(client->execute(through(get(server.url("/json")), server.port())));
    const std::string otherCredentials =
        tagOf(client->execute(through(get(server.url("/json")), server.port(), "Basic eA==")));
    EXPECT_NE(proxied, direct);
    EXPECT_NE(otherCredentials, proxied);
    EXPECT_EQ(tagOf(client->execute(get(server.url("/json")))), direct);
    EXPECT_EQ(tagOf(client->execute(through(get(server.url("/json")), server.port()))), proxied);
}

TEST_F(EngineProxyTest, UnreachableProxyNamesItsAddress) {
    const int closedPort = freeLoopbackPort();
    const auto response = client->execute(through(get(server.url("/json")), closedPort));
    EXPECT_EQ(response.cause, FailureCause::ConnectionRefused);
    EXPECT_EQ(response.failureReason,
              "connection refused by 127.0.0.1:" + std::to_string(closedPort));
}

class EngineTunnelTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!nginx.available() || !open.available() || !guarded.available()) {
            GTEST_SKIP() << "nginx or tinyproxy is not installed";
        }
        auto context = std::make_shared<OpenSSLContext>();
        context->loadCaBundleFile(certificate.certificatePath());
        client = makeClient(context);
    }
    TestCertificate certificate;
    TlsNginx nginx{certificate};
    TinyProxy open;
    TinyProxy guarded{"alice s3cr.t-Pw"};
    std::shared_ptr<AsyncHttpClient> client;
};

TEST_F(EngineTunnelTest, HttpsGoesThroughATunnelAndKeepsIt) {
    const auto first = client->execute(through(get(nginx.url("https", "/")), open.port()));
    ASSERT_EQ(first.statusCode, 200) << first.statusMessage << " " << first.failureReason;
    const auto second = client->execute(through(get(nginx.url("https", "/")), open.port()));
    EXPECT_EQ(second.getHeader("X-Connection"), first.getHeader("X-Connection"));
}

TEST_F(EngineTunnelTest, CredentialsOpenAGuardedTunnel) {
    const auto response = client->execute(
        through(get(nginx.url("https", "/")), guarded.port(), "Basic YWxpY2U6czNjci50LVB3"));
    EXPECT_EQ(response.statusCode, 200) << response.statusMessage << " " << response.failureReason;
}

TEST_F(EngineTunnelTest, RefusedTunnelSaysTheProxyWantsCredentials) {
    const auto response = client->execute(through(get(nginx.url("https", "/")), guarded.port()));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.cause, FailureCause::ProxyRefused);
    EXPECT_EQ(response.failureReason, "proxy 127.0.0.1:" + std::to_string(guarded.port()) +
                                          " answered 407: proxy authentication required");
}

}  // namespace
}  // namespace zephrin::test
