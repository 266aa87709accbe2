// Redirects followed end to end against two loopback servers.
#include <gtest/gtest.h>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

std::string encoded(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-') {
            out += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
            out += escape;
        }
    }
    return out;
}

class EngineRedirectTest : public testing::Test {
  protected:
    std::string redirectUrl(int status, const std::string& location) {
        return server.url("/redirect?status=" + std::to_string(status) +
                          "&to=" + encoded(location));
    }
    HttpResponse post(const std::string& url) {
        auto request = makeRequest(RequestMethod::POST, url);
        request.body = "payload";
        request.headers["Authorization"] = "Bearer secret";
        return client->execute(request);
    }
    static bool mentions(const HttpResponse& response, const std::string& text) {
        return response.body().find(text) != std::string::npos;
    }

    TestServer server;
    std::shared_ptr<AsyncHttpClient> client = makeClient();
};

TEST_F(EngineRedirectTest, FoundTurnsPostIntoGetWithoutBody) {
    const auto response = post(redirectUrl(302, "/echo"));
    ASSERT_EQ(response.statusCode, 200) << response.statusMessage;
    EXPECT_TRUE(mentions(response, R"("method": "GET")")) << response.body();
    EXPECT_TRUE(mentions(response, R"("body": "")"));
    EXPECT_FALSE(mentions(response, "Content-Length"));
    EXPECT_TRUE(mentions(response, R"(["Authorization", "Bearer secret"])"));
}

TEST_F(EngineRedirectTest, TemporaryRedirectKeepsPostAndBody) {
    const auto response = post(redirectUrl(307, "/echo"));
    ASSERT_EQ(response.statusCode, 200) << response.statusMessage;
    EXPECT_TRUE(mentions(response, R"("method": "POST")")) << response.body();
    EXPECT_TRUE(mentions(response, R"("body": "payload")"));
    EXPECT_TRUE(mentions(response, R"(["Content-Length", "7"])"));
}

TEST_F(EngineRedirectTest, RelativeLocationIsJoinedToTheRoot) {
    auto request = get(server.url("/redirect?status=302&to=echo%3Fq%3D1"));
    const auto response = client->execute(request);
    ASSERT_EQ(response.statusCode, 200) << response.statusMessage;
    EXPECT_TRUE(mentions(response, R"("path": "/echo?q=1")")) << response.body();
}

TEST_F(EngineRedirectTest, AuthorizationIsDroppedForAnotherOrigin) {
    TestServer other;
    const auto response = post(redirectUrl(307, other.url("/echo")));
    ASSERT_EQ(response.statusCode, 200) << response.statusMessage;
    EXPECT_TRUE(mentions(response, R"("method": "POST")")) << response.body();
    EXPECT_FALSE(mentions(response, "Authorization")) << response.body();
}

TEST_F(EngineRedirectTest, ChainLongerThanTheBoundDeliversTheLastRedirect) {
    auto request = get(server.url("/chain?n=7&delay=0"));
    const auto response = client->execute(request);
    EXPECT_EQ(response.statusCode, 302);
    EXPECT_EQ(response.getHeader("location"), "/chain?n=1&delay=0");
    request.maxRedirects = 7;
    EXPECT_EQ(client->execute(request).rawBody, "end of chain");
}

TEST_F(EngineRedirectTest, RedirectsAreNotFollowedWhenDisabledOrWithoutLocation) {
    auto request = get(redirectUrl(301, "/echo"));
    request.followRedirects = false;
    EXPECT_EQ(client->execute(request).statusCode, 301);
    EXPECT_EQ(client->execute(get(server.url("/redirect?status=302"))).statusCode, 302);
}

TEST_F(EngineRedirectTest, ChainKeepsTheFirstDeadline) {
    // Three hops of 400 ms each: every hop is within the timeout, the chain is not.
    const auto response = client->execute(get(server.url("/chain?n=3&delay=400"), 1000));
    EXPECT_EQ(response.statusCode, 408);
    EXPECT_EQ(response.rawBody, "Request timed out after 1000 ms");
}

TEST_F(EngineRedirectTest, UnusableTargetFailsTheRequest) {
    const auto response = client->execute(get(redirectUrl(302, "http://:1/x")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.statusMessage, "Failed to follow redirect: Invalid URL format: http://:1/x");
}

TEST_F(EngineRedirectTest, DeniedTargetFailsTheRequest) {
    ClientLimits limits;
    limits.endpointPolicy = [](const std::string& host, const std::string&) {
        return host != "localhost";
    };
    client->configure(limits);
    const auto target = "http://localhost:" + std::to_string(server.port()) + "/echo";
    const auto response = client->execute(get(redirectUrl(302, target)));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.statusMessage,
              "Failed to follow redirect: Endpoint policy denied every resolved address for host "
              "localhost");
}

}  // namespace
}  // namespace zephrin::test
