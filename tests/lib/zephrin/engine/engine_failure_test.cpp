// Deadlines, queue overflow, shutdown and resource hygiene: every request ends exactly once,
// nothing outlives its deadline, and nothing leaks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

using Clock = std::chrono::steady_clock;

class EngineFailureTest : public testing::Test {
  protected:
    TestServer server;
};

void expectTimeout(const HttpResponse& response, int timeoutMs) {
    EXPECT_EQ(response.statusCode, 408);
    EXPECT_EQ(response.statusMessage, kRequestTimeoutMessage);
    EXPECT_TRUE(response.headers.empty());
    EXPECT_EQ(response.rawBody, "Request timed out after " + std::to_string(timeoutMs) + " ms");
    EXPECT_EQ(response.outcome, Outcome::TimedOut);
}

TEST_F(EngineFailureTest, SilentServerEndsWithSyntheticTimeout) {
    auto client = makeClient();
    const auto start = Clock::now();
    const double cpuBefore = processCpuSeconds();
    const auto response = client->execute(get(server.url("/hang"), 1000));
    const auto elapsed = Clock::now() - start;
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.1) << "the wait busy-loops";
    expectTimeout(response, 1000);
    // Correctness, not speed: the deadline must not be answered early, nor missed for good.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_LT(elapsed, std::chrono::seconds(10));
}

TEST_F(EngineFailureTest, DeadlineCountsFromTheStartNotFromTheLastByte) {
    auto client = makeClient();
    // The answer trickles in a byte every 50 ms, about 3 s in all.
    expectTimeout(client->execute(get(server.url("/trickle?ms=50"), 800)), 800);
}

TEST_F(EngineFailureTest, ServerTimeoutResponseKeepsItsHeaders) {
    auto client = makeClient();
    const auto response = client->execute(get(server.url("/redirect?status=408")));
    EXPECT_EQ(response.statusCode, 408);
    EXPECT_FALSE(response.headers.empty());
    EXPECT_EQ(response.outcome, Outcome::Answered);
}

TEST_F(EngineFailureTest, FullQueueCompletesOnTheCallersThread) {
    auto client = makeClient();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> policyCalls{0};
    ClientLimits limits;
    // The first acquisition blocks in the policy; the second worker waits for it.
    limits.endpointPolicy = [&](const std::string&, const std::string&) {
        ++policyCalls;
        opened.wait();
        return false;
    };
    client->configure(limits);

    std::vector<std::future<HttpResponse>> accepted;
    for (int i = 0; i < 2; ++i) {
        accepted.push_back(client->executeAsync(get(server.url("/json"))));
    }
    while (policyCalls.load() == 0) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // second worker takes its task
    for (int i = 0; i < 256; ++i) {
        accepted.push_back(client->executeAsync(get(server.url("/json"))));
    }
    const auto caller = std::this_thread::get_id();
    std::thread::id deliveredOn;
    HttpResponse refused;
    client->executeWithCallback(get(server.url("/json")), [&](HttpResponse response) {
        deliveredOn = std::this_thread::get_id();
        refused = std::move(response);
    });
    EXPECT_EQ(deliveredOn, caller);
    EXPECT_EQ(refused.statusCode, 0);
    EXPECT_EQ(refused.statusMessage, "DNS resolver queue is full or shutting down");

    gate.set_value();
    for (auto& future : accepted) {
        const auto response = future.get();
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_EQ(response.statusMessage.rfind("Request failed: Endpoint policy denied", 0), 0u);
    }
}

TEST_F(EngineFailureTest, DestroyingTheClientBreaksWaitingPromises) {
    auto client = makeClient();
    auto waiting = client->executeAsync(get(server.url("/hang"), 30000));
    // Destruction first runs the queued acquisition, so the request is waiting on its
    // connection when the connections are dropped.
    client.reset();
    try {
        waiting.get();
        FAIL() << "the abandoned request was completed";
    } catch (const std::future_error& error) {
        EXPECT_EQ(error.code(), std::future_errc::broken_promise);
    }
}

// The completion thread runs from the start; the two resolver threads only once a request is
// handed to them (an asynchronous one): a caller that waits does its own resolving.
TEST_F(EngineFailureTest, ClientRunsAtMostThreeThreadsAndJoinsThem) {
    // ThreadSanitizer starts a helper thread of its own with the process's first thread.
    std::thread([] {}).join();
    const int before = countThreads();
    {
        auto client = makeClient();
        EXPECT_EQ(countThreads(), before + 1);
        EXPECT_EQ(client->execute(get(server.url("/json"))).statusCode, 200);
        EXPECT_EQ(countThreads(), before + 1);
        EXPECT_EQ(client->executeAsync(get(server.url("/json"))).get().statusCode, 200);
        EXPECT_EQ(countThreads(), before + 3);
    }
    EXPECT_EQ(countThreads(), before);
}

TEST_F(EngineFailureTest, FailingRequestsLeakNoDescriptors) {
    auto client = makeClient();
    // Warm up whatever the process opens once (resolver files and the like).
    client->execute(get(server.url("/cut")));
    const auto before = countOpenDescriptors();
    if (!before) {
        GTEST_SKIP() << "this system does not count a process's open handles";
    }
    const int refusedPort = freeLoopbackPort();
    const std::string paths[] = {"/cut", "/reset", "/garbage", "/halfclose", "/badchunk", "/close"};
    for (int i = 0; i < 200; ++i) {
        const auto url = i % 7 == 6 ? "http://127.0.0.1:" + std::to_string(refusedPort) + "/"
                                    : server.url(paths[i % 7 % 6]);
        const auto response = client->execute(get(url));
        if (i % 7 != 5) {
            EXPECT_EQ(response.statusCode, 0) << url;
        }
    }
    auto timedOut = client->execute(get(server.url("/hang"), 100));
    EXPECT_EQ(timedOut.statusCode, 408);
    EXPECT_EQ(countOpenDescriptors(), before);
}

TEST_F(EngineFailureTest, EveryFailureOfManyConcurrentRequestsIsDeliveredOnce) {
    auto client = makeClient();
    std::atomic<int> deliveries{0};
    std::promise<void> allDone;
    constexpr int total = 60;
    const std::string paths[] = {"/cut", "/reset", "/garbage", "/hang", "/json"};
    for (int i = 0; i < total; ++i) {
        client->executeWithCallback(get(server.url(paths[i % 5]), 1500), [&](HttpResponse) {
            if (++deliveries == total) {
                allDone.set_value();
            }
        });
    }
    ASSERT_EQ(allDone.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(deliveries.load(), total);
}

}  // namespace
}  // namespace zephrin::test
