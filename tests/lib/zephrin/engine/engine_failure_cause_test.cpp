// Failures say why: each cause the engine can name, with the words people read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

using testing::HasSubstr;

struct CauseCase {
    const char* name;
    std::string url;
    FailureCause cause;
    std::string reason;
};

class EngineFailureCauseTest : public testing::Test {
  protected:
    void expectCause(const CauseCase& expected) {
        SCOPED_TRACE(expected.name);
        const auto response = client->execute(get(expected.url));
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_EQ(response.outcome, Outcome::Failed);
        EXPECT_EQ(response.cause, expected.cause) << response.statusMessage;
        EXPECT_EQ(response.failureReason, expected.reason);
    }

    TestServer server;
    std::shared_ptr<AsyncHttpClient> client = makeClient();
};

TEST_F(EngineFailureCauseTest, EachFailureNamesItsCause) {
    const std::string closedPort = std::to_string(freeLoopbackPort());
    const CauseCase cases[] = {
        {"NameNotFound", "http://no-such-host.invalid/", FailureCause::NameNotFound,
         "name not found: no-such-host.invalid"},
        {"Refused", "http://127.0.0.1:" + closedPort + "/", FailureCause::ConnectionRefused,
         "connection refused by 127.0.0.1:" + closedPort},
        {"ClosedMidBody", server.url("/cut"), FailureCause::ConnectionClosed,
         "connection closed before the response was complete"},
        {"Garbage", server.url("/garbage"), FailureCause::MalformedResponse,
         "malformed response: invalid status line"},
        {"BadChunk", server.url("/badchunk"), FailureCause::MalformedResponse,
         "malformed response: invalid chunk size line"},
    };
    for (const auto& expected : cases) {
        expectCause(expected);
    }
}

TEST_F(EngineFailureCauseTest, RefusalDuringARedirectKeepsItsCause) {
    const std::string closedPort = std::to_string(freeLoopbackPort());
    auto request = get(server.url("/redirect?status=302&to=http://127.0.0.1:" + closedPort + "/"));
    request.followRedirects = true;
    const auto response = client->execute(request);
    EXPECT_EQ(response.cause, FailureCause::ConnectionRefused) << response.statusMessage;
    EXPECT_THAT(response.failureReason, HasSubstr("127.0.0.1:" + closedPort));
}

TEST_F(EngineFailureCauseTest, AnsweredAndTimedOutResponsesCarryNoCause) {
    const auto answered = client->execute(get(server.url("/json")));
    EXPECT_EQ(answered.cause, FailureCause::None);
    const auto timedOut = client->execute(get(server.url("/hang"), 300));
    EXPECT_EQ(timedOut.outcome, Outcome::TimedOut);
    EXPECT_EQ(timedOut.cause, FailureCause::None);
}

}  // namespace
}  // namespace zephrin::test
