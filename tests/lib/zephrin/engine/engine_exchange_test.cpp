// One request against the loopback test server for each way a server can answer.
#include <gtest/gtest.h>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

class EngineExchangeTest : public testing::Test {
  protected:
    TestServer server;
    std::shared_ptr<AsyncHttpClient> client = makeClient();
};

struct ExchangeCase {
    const char* name;
    const char* path;
    int wantStatus;
    const char* wantMessage;  // nullptr: not checked
    const char* wantBody;     // decoded body; nullptr: not checked
    Outcome wantOutcome = Outcome::Answered;
};

class ExchangeTableTest : public EngineExchangeTest,
                          public testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeTableTest, DeliversTheOutcome) {
    const auto& c = GetParam();
    const auto response = client->execute(get(server.url(c.path)));
    EXPECT_EQ(response.statusCode, c.wantStatus);
    EXPECT_EQ(response.outcome, c.wantOutcome);
    if (c.wantMessage != nullptr) {
        EXPECT_EQ(response.statusMessage, c.wantMessage);
    }
    if (c.wantBody != nullptr) {
        EXPECT_EQ(response.body(), c.wantBody);
    }
}

constexpr const char* closedEarly = "Connection closed before complete HTTP response";
constexpr const char* badChunk = "Failed to parse HTTP response: invalid chunk size line";
constexpr const char* badStatus = "Failed to parse HTTP response: invalid status line";
constexpr const char* badLength = "Failed to parse HTTP response: invalid Content-Length";
constexpr Outcome failed = Outcome::Failed;

INSTANTIATE_TEST_SUITE_P(
    Server, ExchangeTableTest,
    testing::Values(ExchangeCase{"Sized", "/json?size=20", 200, "OK", "{\"data\":\"xxxxxxxxx\"}"},
                    ExchangeCase{"Chunked", "/chunked", 200, "OK", "hello, chunked world"},
                    ExchangeCase{"Gzip", "/gzip", 200, "OK", "compressed payload"},
                    ExchangeCase{"UntilClose", "/eof", 200, "OK", "until the end"},
                    ExchangeCase{"ConnectionClose", "/close", 200, "OK", "bye"},
                    ExchangeCase{"ClosedMidBody", "/cut", 0, closedEarly, "", failed},
                    ExchangeCase{"BadChunkThenClose", "/badchunk", 0, badChunk, "", failed},
                    // Held open, a malformed response still fails at once, not by its deadline.
                    ExchangeCase{"BadChunkHeldOpen", "/badchunk?hold", 0, badChunk, "", failed},
                    ExchangeCase{"HalfClosedMidHead", "/halfclose", 0, closedEarly, "", failed},
                    ExchangeCase{"GarbageThenClose", "/garbage", 0, badStatus, "", failed},
                    ExchangeCase{"GarbageHeldOpen", "/garbage?hold", 0, badStatus, "", failed},
                    ExchangeCase{"MoreBytesThanAnnounced", "/overlong", 200, "OK", "hello"},
                    // Held open, a length no buffer can hold fails at once, reserving nothing.
                    ExchangeCase{"LengthBeyondAnyBuffer", "/hugelength", 0, badLength, "", failed},
                    ExchangeCase{"UnsolicitedSecondResponse", "/unsolicited", 200, "OK", "asked"},
                    ExchangeCase{"NotFound", "/nothing-here", 404, "Not Found",
                                 "no such behaviour"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineExchangeTest, ResetByPeerFailsWithReadErrorOrEarlyClose) {
    const auto response = client->execute(get(server.url("/reset")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_TRUE(response.statusMessage == "Read error: " + std::to_string(kConnectionResetCode) ||
                response.statusMessage == closedEarly)
        << response.statusMessage;
    EXPECT_TRUE(response.headers.empty());
}

TEST_F(EngineExchangeTest, PostSendsBodyWithLength) {
    auto request = makeRequest(RequestMethod::POST, server.url("/echo"));
    request.body = R"({"name":"web"})";
    const auto response = client->execute(request);
    ASSERT_EQ(response.statusCode, 200);
    EXPECT_NE(response.body().find(R"(["Content-Length", "14"])"), std::string::npos)
        << response.body();
    EXPECT_NE(response.body().find(R"("body": "{\"name\":\"web\"}")"), std::string::npos)
        << response.body();
}

TEST_F(EngineExchangeTest, HeadResponseEndsAtTheHead) {
    // The server answers HEAD like GET, with a body; the engine must not read it as the
    // response (it stays unread and the connection is not reused).
    const auto head =
        client->execute(makeRequest(RequestMethod::HEAD, server.url("/json?size=10")));
    EXPECT_EQ(head.statusCode, 200);
    EXPECT_EQ(head.rawBody, "");
    const auto next = client->execute(get(server.url("/json?size=3")));
    EXPECT_EQ(next.statusCode, 200);
    EXPECT_EQ(next.rawBody.size(), 3u);
}

TEST_F(EngineExchangeTest, ResponsesLargerThanOneReadArriveWhole) {
    // The second is large enough for its buffer to be advised to take large pages.
    for (const std::size_t size : {std::size_t{300000}, std::size_t{9} << 20}) {
        SCOPED_TRACE(size);
        const auto response =
            client->execute(get(server.url("/json?size=" + std::to_string(size))));
        ASSERT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.rawBody, "{\"data\":\"" + std::string(size - 11, 'x') + "\"}");
    }
}

TEST_F(EngineExchangeTest, ConcurrentRequestsAllComplete) {
    std::vector<std::future<HttpResponse>> futures;
    for (int i = 0; i < 40; ++i) {
        futures.push_back(
            client->executeAsync(get(server.url("/json?size=" + std::to_string(i + 1)))));
    }
    for (std::size_t i = 0; i < futures.size(); ++i) {
        const auto response = futures[i].get();
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.rawBody.size(), i + 1);
    }
}

}  // namespace
}  // namespace zephrin::test
