#include <gtest/gtest.h>
#include <zephrin/http_client.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace zephrin {
namespace {

// An engine double: keeps the completions it is handed so the test decides when (and whether)
// each request completes.
class RecordingClient : public HttpClientBase {
  public:
    void configure(ClientLimits limits) override { limits_ = std::move(limits); }

    std::vector<HttpRequest> requests;
    std::vector<std::shared_ptr<detail::RequestCompletion>> completions;
    bool completeImmediately = false;
    ClientLimits limits_;

  protected:
    void performHttpRequest(HttpRequest request,
                            std::shared_ptr<detail::RequestCompletion> completion) override {
        requests.push_back(request);
        if (completeImmediately) {
            completion->complete(HttpResponse(200, "OK", {}, request.url));
        } else {
            completions.push_back(std::move(completion));
        }
    }
};

TEST(RequestCompletion, DeliversOnlyTheFirstResponse) {
    std::vector<int> delivered;
    detail::RequestCompletion completion(
        [&](HttpResponse response) { delivered.push_back(response.statusCode); });
    EXPECT_FALSE(completion.isCompleted());
    EXPECT_TRUE(completion.complete(HttpResponse::failure("first", 500)));
    EXPECT_TRUE(completion.isCompleted());
    EXPECT_FALSE(completion.complete(HttpResponse::failure("second", 408)));
    EXPECT_EQ(delivered, std::vector<int>{500});
}

TEST(RequestCompletion, RacingThreadsDeliverExactlyOnce) {
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> calls{0};
        std::atomic<int> winners{0};
        detail::RequestCompletion completion([&](HttpResponse) { ++calls; });
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                if (completion.complete(HttpResponse::failure("x"))) ++winners;
            });
        }
        for (auto& thread : threads) thread.join();
        ASSERT_EQ(calls, 1);
        ASSERT_EQ(winners, 1);
    }
}

TEST(RequestCompletion, CallbackMayCompleteAgainWithoutDeadlock) {
    std::shared_ptr<detail::RequestCompletion> completion;
    bool nested = true;
    completion = std::make_shared<detail::RequestCompletion>(
        [&](HttpResponse) { nested = completion->complete(HttpResponse::failure("again")); });
    EXPECT_TRUE(completion->complete(HttpResponse::failure("once")));
    EXPECT_FALSE(nested);
}

TEST(HttpClientBase, ExecuteReturnsTheDeliveredResponse) {
    RecordingClient client;
    client.completeImmediately = true;
    EXPECT_EQ(client.execute(HttpRequest(RequestMethod::GET, "h/a")).rawBody, "http://h/a");
    EXPECT_EQ(client.perform(HttpRequest(RequestMethod::GET, "h/b")).rawBody, "http://h/b");
    ASSERT_EQ(client.requests.size(), 2u);
}

TEST(HttpClientBase, FutureResolvesWhenCompletedFromAnotherThread) {
    RecordingClient client;
    std::future<HttpResponse> future = client.executeAsync(HttpRequest(RequestMethod::POST, "h/"));
    ASSERT_EQ(client.completions.size(), 1u);
    std::thread engine(
        [&] { client.completions[0]->complete(HttpResponse(201, "Created", {}, "")); });
    EXPECT_EQ(future.get().statusCode, 201);
    engine.join();
}

TEST(HttpClientBase, AbandonedRequestBreaksThePromise) {
    RecordingClient client;
    std::future<HttpResponse> future = client.executeAsync(HttpRequest(RequestMethod::GET, "h/"));
    client.completions.clear();
    try {
        future.get();
        ADD_FAILURE() << "no error";
    } catch (const std::future_error& error) {
        EXPECT_EQ(error.code(), std::future_errc::broken_promise);
    }
}

TEST(HttpClientBase, CallbackRunsOnTheCompletingThread) {
    RecordingClient client;
    std::thread::id ranOn;
    client.executeWithCallback(HttpRequest(RequestMethod::GET, "h/"),
                               [&](HttpResponse) { ranOn = std::this_thread::get_id(); });
    std::thread::id engineId;
    std::thread engine([&] {
        engineId = std::this_thread::get_id();
        client.completions.at(0)->complete(HttpResponse::failure("x"));
    });
    engine.join();
    EXPECT_EQ(ranOn, engineId);
}

TEST(HttpClientBase, ClientLimitsStartUnlimited) {
    const ClientLimits limits;
    EXPECT_EQ(limits.maxConnections, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(limits.maxResponseBytes, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(limits.idleTimeoutMs, std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(limits.endpointPolicy);
}

}  // namespace
}  // namespace zephrin
