// HTTPS through the whole library: facade, engine and TLS against `openssl s_server`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tls_test_peer.hpp"
#include "zephrin/tls.hpp"
#include "zephrin/zephrin_client.hpp"

namespace zephrin {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::OpenSslServer;
using testing::pkiFile;
using ::testing::StartsWith;

std::shared_ptr<ZephrinConfig> trustingTestRoot() {
    auto context = std::make_shared<OpenSSLContext>();
    context->loadCaBundleFile(pkiFile("ca.pem"));
    auto config = std::make_shared<ZephrinConfig>();
    config->setSslContext(context).setTimeoutMs(10000);
    return config;
}

TEST(HttpsClientTest, ReadsAResponseEndedByTheServersCloseAlert) {
    OpenSslServer server("good", {});
    ZephrinClient client(trustingTestRoot());

    const HttpResponse response =
        client.get("https://localhost:" + std::to_string(server.port()) + "/").execute();

    EXPECT_EQ(response.statusCode, 200) << response.statusMessage;
    EXPECT_THAT(response.body(), HasSubstr("<HTML>"));
}

TEST(HttpsClientTest, UntrustedServerEndsTheRequestWithTheHandshakeFailure) {
    OpenSslServer server("untrusted", {});
    ZephrinClient client(trustingTestRoot());

    const HttpResponse response =
        client.get("https://localhost:" + std::to_string(server.port()) + "/").execute();

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_THAT(response.statusMessage, StartsWith("SSL handshake failed: "));
    EXPECT_THAT(response.statusMessage, HasSubstr("certificate verify failed"));
    EXPECT_THAT(response.headers, IsEmpty());
    EXPECT_THAT(response.rawBody, IsEmpty());
}

TEST(HttpsClientTest, WithoutAContextHttpsFails) {
    OpenSslServer server("good", {});
    auto config = std::make_shared<ZephrinConfig>();
    config->setTimeoutMs(10000);
    ZephrinClient client(config);

    const HttpResponse response =
        client.get("https://localhost:" + std::to_string(server.port()) + "/").execute();

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_THAT(response.statusMessage, HasSubstr("No SSL context configured"));
}

}  // namespace
}  // namespace zephrin
