// The synchronous caller drives its own request: everything it does happens on its thread, it
// meets its deadline without spinning, concurrent callers and asynchronous requests do not get
// in each other's way, and a shutdown does not leave a waiting caller behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine_test_support.hpp"
#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

using Clock = std::chrono::steady_clock;
/// A client whose trace records which thread said each line.
class EngineWaitingCallerTest : public testing::Test {
  protected:
    EngineWaitingCallerTest() {
        // ThreadSanitizer starts a helper thread of its own with the process's first thread.
        std::thread([] {}).join();
        threadsWithoutClient = countThreads();
        auto config = std::make_shared<ZephrinConfig>();
        config->setTrace([this](const std::string& line) {
            velmora::velm::testing::noteActivity(line);
            std::lock_guard lock(mutex);
            lines.emplace_back(std::this_thread::get_id(), line);
            heard.notify_all();
        });
        client = std::make_shared<AsyncHttpClient>(config);
    }

    std::vector<std::pair<std::thread::id, std::string>> traced() {
        std::lock_guard lock(mutex);
        return lines;
    }
    void forget() {
        std::lock_guard lock(mutex);
        lines.clear();
    }
    /// Waits (up to 5 s) until a traced line contains `text`.
    bool waitForLine(const std::string& text) {
        std::unique_lock lock(mutex);
        return heard.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const auto& [thread, line] : lines) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        });
    }

    TestServer server;
    std::mutex mutex;
    std::condition_variable heard;
    std::vector<std::pair<std::thread::id, std::string>> lines;
    std::shared_ptr<AsyncHttpClient> client;
    /// Threads of this process before the client started any.
    int threadsWithoutClient = 0;
};

TEST_F(EngineWaitingCallerTest, TheCallersThreadDoesAllOfItsRequest) {
    // A new connection, a reused one, and a redirect that moves to another connection.
    ASSERT_EQ(client->execute(get(server.url("/json"))).statusCode, 200);
    ASSERT_EQ(client->execute(get(server.url("/json"))).statusCode, 200);
    TestServer other;
    const auto redirected =
        client->execute(get(server.url("/redirect?to=" + other.url("/chunked"))));
    ASSERT_EQ(redirected.statusCode, 200) << redirected.statusMessage;
    EXPECT_EQ(redirected.rawBody, "hello, chunked world");
    const auto me = std::this_thread::get_id();
    const auto trace = traced();
    ASSERT_GE(trace.size(), 8u);
    for (const auto& [thread, line] : trace) {
        EXPECT_EQ(thread, me) << "traced on another thread: " << line;
    }
}

TEST_F(EngineWaitingCallerTest, AsynchronousRequestsStayOffTheCallersThread) {
    std::promise<std::thread::id> deliveredOn;
    client->executeWithCallback(get(server.url("/json")), [&](HttpResponse response) {
        EXPECT_EQ(response.statusCode, 200);
        deliveredOn.set_value(std::this_thread::get_id());
    });
    auto delivered = deliveredOn.get_future();
    ASSERT_EQ(delivered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(delivered.get(), std::this_thread::get_id());
    EXPECT_EQ(client->executeAsync(get(server.url("/json"))).get().statusCode, 200);
}

TEST_F(EngineWaitingCallerTest, ADrivingCallerMeetsItsDeadlineWithoutSpinning) {
    ASSERT_EQ(client->execute(get(server.url("/json"))).statusCode, 200);  // warm
    for (const int timeoutMs : {150, 400}) {
        const double cpuBefore = processCpuSeconds();
        const auto start = Clock::now();
        const auto response = client->execute(get(server.url("/hang"), timeoutMs));
        const auto elapsed = Clock::now() - start;
        EXPECT_EQ(response.statusCode, 408);
        EXPECT_EQ(response.outcome, Outcome::TimedOut);
        EXPECT_EQ(response.rawBody, "Request timed out after " + std::to_string(timeoutMs) + " ms");
        EXPECT_GE(elapsed, std::chrono::milliseconds(timeoutMs)) << "answered early";
        EXPECT_LT(elapsed, std::chrono::milliseconds(timeoutMs + 250)) << "answered late";
        EXPECT_LT(processCpuSeconds() - cpuBefore, 0.05) << "the wait busy-loops";
    }
    // A response that trickles in wakes the caller often; the deadline still holds.
    const auto start = Clock::now();
    const auto trickled = client->execute(get(server.url("/trickle?ms=20"), 300));
    EXPECT_EQ(trickled.statusCode, 408);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(550));
    EXPECT_EQ(client->execute(get(server.url("/json"))).statusCode, 200);
}

TEST_F(EngineWaitingCallerTest, ConcurrentCallersEachGetTheirOwnAnswer) {
    constexpr int callers = 4;
    constexpr int requests = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int caller = 0; caller < callers; ++caller) {
        threads.emplace_back([&, caller] {
            for (int i = 0; i < requests; ++i) {
                const std::size_t size = 1 + caller * 1000 + i;
                const auto response =
                    client->execute(get(server.url("/json?size=" + std::to_string(size))));
                if (response.statusCode != 200 || response.rawBody.size() != size) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(EngineWaitingCallerTest, TwoWaitingCallersBothComplete) {
    // Both wait at once: each answer comes after 300 ms.
    auto first = std::async(std::launch::async, [&] {
        return client->execute(get(server.url("/chain?n=0&delay=300")));
    });
    auto second = std::async(std::launch::async, [&] {
        return client->execute(get(server.url("/chain?n=1&delay=150")));
    });
    ASSERT_EQ(first.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(first.get().rawBody, "end of chain");
    EXPECT_EQ(second.get().rawBody, "end of chain");
}

TEST_F(EngineWaitingCallerTest, AnAsynchronousRequestCompletesWhileACallerWaits) {
    std::promise<HttpResponse> slowAnswer;
    auto slow = slowAnswer.get_future();
    std::thread caller(
        [&] { slowAnswer.set_value(client->execute(get(server.url("/chain?n=0&delay=1500")))); });
    ASSERT_TRUE(waitForLine("> GET /chain"));
    std::vector<std::future<HttpResponse>> quick;
    for (int i = 0; i < 5; ++i) {
        quick.push_back(
            client->executeAsync(get(server.url("/json?size=" + std::to_string(i + 1)))));
    }
    for (std::size_t i = 0; i < quick.size(); ++i) {
        const auto response = quick[i].get();
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.rawBody.size(), i + 1);
    }
    EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the asynchronous requests waited for the caller";
    EXPECT_EQ(slow.get().rawBody, "end of chain");
    caller.join();
}

TEST_F(EngineWaitingCallerTest, ACallbackMayWaitForARequestOfItsOwn) {
    // The callback runs on the completion thread; the request it waits for is driven there.
    std::promise<HttpResponse> inner;
    client->executeWithCallback(get(server.url("/json")), [&](HttpResponse) {
        inner.set_value(client->execute(get(server.url("/json?size=7"), 3000)));
    });
    auto answer = inner.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get().rawBody.size(), 7u);
}

TEST_F(EngineWaitingCallerTest, ShutdownWhileACallerWaitsBreaksItsCall) {
    AsyncHttpClient* raw = client.get();
    std::promise<std::string> outcome;
    std::thread caller([&] {
        try {
            const auto response = raw->execute(get(server.url("/hang"), 30000));
            outcome.set_value("answered " + std::to_string(response.statusCode));
        } catch (const std::future_error& error) {
            outcome.set_value(error.code() == std::future_errc::broken_promise ? "broken promise"
                                                                               : error.what());
        }
    });
    ASSERT_TRUE(waitForLine("> GET /hang"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the caller is in its wait
    const auto start = Clock::now();
    client.reset();  // waits for the caller to leave
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // The caller has left the engine by now, but its thread may still be unwinding to the
    // promise; a use of the destroyed client on the way is the sanitizers' to find.
    auto result = outcome.get_future();
    const bool ended = result.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    caller.join();
    ASSERT_TRUE(ended) << "the caller was left waiting by the destroyed client";
    EXPECT_EQ(result.get(), "broken promise");
    EXPECT_EQ(countThreads(), threadsWithoutClient);
}

TEST_F(EngineWaitingCallerTest, ShutdownRightAfterCallersLeftIsClean) {
    for (int round = 0; round < 20; ++round) {
        auto quick = std::make_shared<AsyncHttpClient>(std::make_shared<ZephrinConfig>());
        EXPECT_EQ(quick->execute(get(server.url("/json"))).statusCode, 200);
        auto pending = quick->executeAsync(get(server.url("/hang"), 30000));
        EXPECT_EQ(quick->execute(get(server.url("/json"))).statusCode, 200);
        quick.reset();
        EXPECT_THROW(pending.get(), std::future_error);
    }
}

TEST_F(EngineWaitingCallerTest, AFailedConnectionOfACallerIsNotLeftDriven) {
    // The caller's connection breaks off; an asynchronous request on the next connection to
    // the same origin must still be served by the completion thread.
    EXPECT_EQ(client->execute(get(server.url("/cut"))).statusCode, 0);
    EXPECT_EQ(client->execute(get(server.url("/json"))).statusCode, 200);
    auto later = client->executeAsync(get(server.url("/json")));
    ASSERT_EQ(later.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(later.get().statusCode, 200);
    forget();
    // A connection last driven by a caller carries an asynchronous request afterwards.
    EXPECT_EQ(client->executeAsync(get(server.url("/json?size=3"))).get().rawBody.size(), 3u);
    const auto me = std::this_thread::get_id();
    bool offThread = false;
    for (const auto& [thread, line] : traced()) {
        offThread = offThread || thread != me;
    }
    EXPECT_TRUE(offThread);
}

}  // namespace
}  // namespace zephrin::test
