// Trust deferred to first need: a directory searched by subject hash first, the CA bundle only
// when a handshake found no issuer there.
#include <gtest/gtest.h>

#include <zephrin/tls.hpp>

#include "engine_test_support.hpp"
#include "tls_peers.hpp"

namespace zephrin::test {
namespace {

class EngineDeferredTrustTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!nginx.available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
    }
    void TearDown() override { removeDirectory(emptyDirectory); }

    TestCertificate certificate;
    TlsNginx nginx{certificate};
    std::string emptyDirectory = makeTempDirectory();  // a directory without hash links
};

TEST_F(EngineDeferredTrustTest, BundleIsLoadedWhenTheDirectoryHasNoIssuer) {
    auto context = std::make_shared<OpenSSLContext>(emptyDirectory, certificate.certificatePath());
    auto client = makeClient(context);
    auto post = makeRequest(RequestMethod::POST, nginx.url("https", "/"));
    post.body = "{}";
    // Nothing reached the server before the handshake failed, so even a POST goes again.
    const auto first = client->execute(post);
    EXPECT_NE(first.statusCode, 0) << first.statusMessage << " " << first.failureReason;
    EXPECT_EQ(client->execute(get(nginx.url("https", "/"))).statusCode, 200);
}

TEST_F(EngineDeferredTrustTest, WithoutAnyIssuerTheHandshakeFailsOnce) {
    auto context =
        std::make_shared<OpenSSLContext>(emptyDirectory, emptyDirectory + "/no-bundle.pem");
    const auto response = makeClient(context)->execute(get(nginx.url("https", "/")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.cause, FailureCause::TlsHandshakeFailed);
}

}  // namespace
}  // namespace zephrin::test
