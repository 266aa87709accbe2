// Connection reuse, the connection bound and the endpoint policy.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

class EnginePoolTest : public testing::Test {
  protected:
    std::string connectionOf(const std::string& path, TestServer& on) {
        const auto response = client->execute(get(on.url(path)));
        EXPECT_EQ(response.statusCode, 200) << path << ": " << response.statusMessage;
        return response.getHeader("X-Connection");
    }
    std::string connectionOf(const std::string& path) { return connectionOf(path, server); }

    TestServer server;
    std::shared_ptr<AsyncHttpClient> client = makeClient();
};

TEST_F(EnginePoolTest, KeepAliveConnectionIsReused) {
    const auto first = connectionOf("/json");
    EXPECT_EQ(connectionOf("/chunked"), first);
    EXPECT_EQ(connectionOf("/json"), first);
}

TEST_F(EnginePoolTest, NoReuseAfterTheConnectionCannotCarryMore) {
    // Each of these leaves its connection unusable: the server closes it, the client asked
    // for close, or bytes arrived that answer no request.
    for (const char* path : {"/close", "/overlong", "/unsolicited"}) {
        const auto before = connectionOf(path);
        // Lets late bytes (the unsolicited response) arrive before the connection is probed.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_NE(connectionOf("/json"), before) << path;
    }
    auto request = get(server.url("/json"));
    request.headers["Connection"] = "close";
    const auto closing = client->execute(request).getHeader("X-Connection");
    EXPECT_NE(connectionOf("/json"), closing);
}

TEST_F(EnginePoolTest, ConnectionsAreNotSharedAcrossHostSpelling) {
    const auto numeric = connectionOf("/json");
    const auto response =
        client->execute(get("http://localhost:" + std::to_string(server.port()) + "/json"));
    if (response.statusCode == 200) {
        EXPECT_NE(response.getHeader("X-Connection"), numeric);
    }
}

TEST_F(EnginePoolTest, IdleConnectionExpires) {
    ClientLimits limits;
    limits.idleTimeoutMs = 150;
    client->configure(limits);
    const auto first = connectionOf("/json");
    EXPECT_EQ(connectionOf("/json"), first);
    const auto open = countOpenDescriptors();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The sweep has closed the expired connection by now, without any request.
    if (open) {
        EXPECT_EQ(countOpenDescriptors(), *open - 1);
    }
    EXPECT_NE(connectionOf("/json"), first);
}

TEST_F(EnginePoolTest, AtTheBoundTheLeastRecentlyUsedIdleConnectionIsEvicted) {
    TestServer other;
    ClientLimits limits;
    limits.maxConnections = 1;
    client->configure(limits);
    const auto first = connectionOf("/json");
    EXPECT_EQ(connectionOf("/json"), first);
    connectionOf("/json", other);  // evicts the idle connection to `server`
    EXPECT_NE(connectionOf("/json"), first);
}

TEST_F(EnginePoolTest, AtTheBoundWithNothingIdleAcquisitionFails) {
    ClientLimits limits;
    limits.maxConnections = 1;
    client->configure(limits);
    auto hanging = client->executeAsync(get(server.url("/hang"), 3000));
    // The hanging request holds the only connection until its deadline.
    HttpResponse refused;
    for (int attempt = 0; attempt < 50; ++attempt) {
        // A waiting caller drives its own request and may reach the connection before the loop
        // thread does for the hanging one: that one is then refused instead, and tried again
        // with a head start.
        if (attempt == 0 ||
            hanging.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready) {
            if (attempt > 0) {
                hanging = client->executeAsync(get(server.url("/hang"), 3000));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        refused = client->execute(get(server.url("/json")));
        if (refused.statusCode == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(refused.statusCode, 0);
    EXPECT_EQ(refused.statusMessage, "Failed to acquire connection");
    const HttpResponse timedOut = hanging.get();
    EXPECT_EQ(timedOut.statusCode, 408) << timedOut.statusMessage;
}

TEST_F(EnginePoolTest, EndpointPolicySeesHostAndNumericAddress) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> asked;
    ClientLimits limits;
    limits.endpointPolicy = [&](const std::string& host, const std::string& address) {
        std::lock_guard lock(mutex);
        asked.emplace_back(host, address);
        return true;
    };
    client->configure(limits);
    connectionOf("/json");
    std::lock_guard lock(mutex);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(std::string("127.0.0.1"), std::string("127.0.0.1")));
}

TEST_F(EnginePoolTest, EndpointPolicyDenialIsReported) {
    const std::function<bool(const std::string&, const std::string&)> policies[] = {
        [](const std::string&, const std::string&) { return false; },
        [](const std::string&, const std::string&) -> bool {
            throw std::runtime_error("policy broke");
        },
    };
    for (const auto& policy : policies) {
        ClientLimits limits;
        limits.endpointPolicy = policy;
        client->configure(limits);
        const auto response = client->execute(get(server.url("/json")));
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_EQ(
            response.statusMessage,
            "Request failed: Endpoint policy denied every resolved address for host 127.0.0.1");
    }
}

TEST_F(EnginePoolTest, RefusedConnectionFails) {
    const int closedPort = freeLoopbackPort();
    const auto response =
        client->execute(get("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_TRUE(response.statusMessage ==
                    "Connection failed: " + std::to_string(kConnectionRefusedCode) ||
                response.statusMessage == "Failed to acquire connection")
        << response.statusMessage;
}

TEST_F(EnginePoolTest, BodyLimitFailsTheResponse) {
    ClientLimits limits;
    limits.maxResponseBytes = 500;
    client->configure(limits);
    const auto over = client->execute(get(server.url("/json?size=600")));
    EXPECT_EQ(over.statusCode, 0);
    EXPECT_EQ(over.statusMessage, "Response exceeds configured body limit");
    // The limit applies to the buffered response, head included.
    EXPECT_EQ(client->execute(get(server.url("/json?size=300"))).statusCode, 200);
}

TEST_F(EnginePoolTest, HttpsWithoutTlsContextFails) {
    const auto response =
        client->execute(get("https://127.0.0.1:" + std::to_string(server.port()) + "/"));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.statusMessage, "No SSL context configured");
}

}  // namespace
}  // namespace zephrin::test
