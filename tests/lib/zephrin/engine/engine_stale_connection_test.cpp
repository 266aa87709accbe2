// A server that drops an idle keep-alive connection just as the next request arrives: requests
// that can safely be sent twice go once more on a new connection, the others fail.
#include <gtest/gtest.h>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

class EngineStaleConnectionTest : public testing::Test {
  protected:
    /// Leaves an idle connection that the server drops when the next request arrives.
    std::string primeStaleConnection() {
        const auto first = client->execute(get(server.url("/closeidle")));
        EXPECT_EQ(first.statusCode, 200) << first.statusMessage;
        return first.getHeader("X-Connection");
    }

    TestServer server;
    std::shared_ptr<AsyncHttpClient> client = makeClient();
};

TEST_F(EngineStaleConnectionTest, SafeMethodsAreSentOnceMoreOnANewConnection) {
    for (const RequestMethod method :
         {RequestMethod::GET, RequestMethod::HEAD, RequestMethod::PUT, RequestMethod::DELETE}) {
        SCOPED_TRACE(methodToken(method));
        const std::string stale = primeStaleConnection();
        const auto response = client->execute(makeRequest(method, server.url("/json")));
        EXPECT_EQ(response.statusCode, 200) << response.statusMessage;
        EXPECT_NE(response.getHeader("X-Connection"), stale);
    }
}

TEST_F(EngineStaleConnectionTest, PostAndPatchAreNeverSentTwice) {
    for (const RequestMethod method : {RequestMethod::POST, RequestMethod::PATCH}) {
        SCOPED_TRACE(methodToken(method));
        primeStaleConnection();
        auto request = makeRequest(method, server.url("/echo"));
        request.body = "{}";
        const auto response = client->execute(request);
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_EQ(response.cause, FailureCause::ConnectionClosed) << response.statusMessage;
    }
}

TEST_F(EngineStaleConnectionTest, AFreshConnectionThatDropsTheRequestIsNotRetried) {
    const auto response = client->execute(get(server.url("/reset")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.cause, FailureCause::ConnectionClosed) << response.statusMessage;
}

}  // namespace
}  // namespace zephrin::test
