// The engine's debug trace: what it shows of a request and its answer, and what it never shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class EngineTraceTest : public testing::Test {
  protected:
    EngineTraceTest() {
        auto config = std::make_shared<ZephrinConfig>();
        config->setTrace([this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        });
        client = std::make_shared<AsyncHttpClient>(config);
    }
    std::vector<std::string> traced() {
        std::lock_guard lock(mutex);
        return lines;
    }

    TestServer server;
    std::mutex mutex;
    std::vector<std::string> lines;
    std::shared_ptr<AsyncHttpClient> client;
};

TEST_F(EngineTraceTest, ShowsHeadsAndSizesAndMasksCredentials) {
    auto request = makeRequest(RequestMethod::POST, server.url("/echo"));
    request.headers = {{"Authorization", "Bearer sekrit-1"},
                       {"Cookie", "session=sekrit-2"},
                       {"X-Api-TOKEN", "sekrit-3"},
                       {"Accept", "application/json"}};
    request.body = "sekrit-body";
    request.proxy = HttpProxy{"127.0.0.1", server.port(), "Basic sekrit-4"};
    const auto response = client->execute(request);
    ASSERT_EQ(response.statusCode, 200) << response.statusMessage;
    const auto trace = traced();
    EXPECT_THAT(trace, Contains("connect 127.0.0.1:" + std::to_string(server.port())));
    EXPECT_THAT(trace, Contains(StartsWith("> POST http://127.0.0.1:")));
    EXPECT_THAT(trace, Contains("> Authorization: ***"));
    EXPECT_THAT(trace, Contains("> Cookie: ***"));
    EXPECT_THAT(trace, Contains("> X-Api-TOKEN: ***"));
    EXPECT_THAT(trace, Contains("> Proxy-Authorization: ***"));
    EXPECT_THAT(trace, Contains("> Accept: application/json"));
    EXPECT_THAT(trace, Contains("> body 11 bytes"));
    EXPECT_THAT(trace, Contains("< HTTP/1.1 200 OK"));
    EXPECT_THAT(trace, Contains(StartsWith("< body ")));
    for (const auto& line : trace) {
        EXPECT_THAT(line, Not(HasSubstr("sekrit"))) << "a secret reached the trace";
    }
}

TEST_F(EngineTraceTest, ShowsWhyARequestFailed) {
    const int closedPort = freeLoopbackPort();
    client->execute(get("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
    EXPECT_THAT(traced(), Contains(HasSubstr("connection refused by 127.0.0.1:" +
                                             std::to_string(closedPort))));
}

}  // namespace
}  // namespace zephrin::test
