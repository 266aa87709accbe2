#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tls_test_peer.hpp"
#include "zephrin/tls.hpp"

namespace zephrin {
namespace {

template <typename Action>
std::string errorOf(Action action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(OpenSSLContextTest, StartsWithSecureDefaultsAndWritesNothing) {
    ::testing::internal::CaptureStderr();
    OpenSSLContext context;
    const std::string written = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(written, "");
    EXPECT_EQ(context.name(), "OPENSSL");
    EXPECT_TRUE(context.isConfigured());
#ifdef _WIN32
    // The "ROOT" store is read besides the default paths, and nothing says it is unfinished.
    EXPECT_TRUE(context.usesSystemCertificateStore());
#else
    EXPECT_FALSE(context.usesSystemCertificateStore());
#endif
    EXPECT_TRUE(context.verifyPeer());
    EXPECT_TRUE(context.verifyHostname());
    EXPECT_EQ(context.cipherList(), "HIGH:!aNULL:!eNULL:!EXPORT:!DES:!MD5:!PSK:!RC4");
    EXPECT_EQ(context.caBundleFile(), "");
    ASSERT_NE(context.createConnection(), nullptr);
    EXPECT_EQ(context.createConnection()->state(), SSLState::Created);
}

TEST(OpenSSLContextTest, ReportsSetUpFailuresWithTheOffendingValue) {
    OpenSSLContext context;
    const std::string missing = testing::testPkiDirectory() + "/missing.pem";

    EXPECT_EQ(errorOf([&] { context.loadCaBundleFile(missing); }),
              "Failed to load CA bundle file: " + missing);
    EXPECT_EQ(context.caBundleFile(), missing);
    EXPECT_EQ(errorOf([&] { context.setCipherList("NO-SUCH-CIPHER"); }),
              "Failed to set cipher list: NO-SUCH-CIPHER");
}

TEST(OpenSSLContextTest, SettersChainAndAreRemembered) {
    OpenSSLContext context;
    SSLContext& same =
        context.setVerifyPeer(false).setVerifyHostname(false).setCipherList("ECDHE+AESGCM");

    EXPECT_EQ(&same, &context);
    EXPECT_FALSE(context.verifyPeer());
    EXPECT_FALSE(context.verifyHostname());
    EXPECT_EQ(context.cipherList(), "ECDHE+AESGCM");
}

}  // namespace
}  // namespace zephrin
