/*
 * Pins the default values and basic behaviour of the configuration, the request record and the
 * thread factory. Configurations are built and read back through their accessors, while a request
 * exposes plain fields. The factory test runs a real thread and compares thread ids to show where
 * the task ran.
 */
#include <gtest/gtest.h>
#include <zephrin/config.hpp>
#include <zephrin/http_request.hpp>
#include <zephrin/thread_factory.hpp>

#include <atomic>

namespace zephrin {
namespace {

TEST(ZephrinConfig, DefaultsShareTheConsoleLogger) {
    const ZephrinConfig config;
    EXPECT_EQ(config.logger(), defaultConsoleLogger());
    // A second, separate configuration hands out the same logger object, not an equal copy.
    EXPECT_EQ(ZephrinConfig().logger(), config.logger());
    EXPECT_FALSE(config.logRequests());
    EXPECT_FALSE(config.logResponses());
    EXPECT_EQ(config.timeoutMs(), 30000);
    EXPECT_TRUE(config.followRedirects());
    EXPECT_EQ(config.maxRedirects(), 5);
    EXPECT_TRUE(config.defaultHeaders().empty());
    EXPECT_EQ(config.sslContext(), nullptr);
    // ASSERT rather than EXPECT, because the next line dereferences the factory.
    ASSERT_NE(config.threadFactory(), nullptr);
    EXPECT_EQ(config.threadFactory()->threadCount(), 2u);
}

TEST(ZephrinConfig, FluentSettersAndExactHeaderNames) {
    auto config = std::make_shared<ZephrinConfig>();
    auto logger = std::make_shared<ConsoleLoggerAdapter>();
    // Every setter returns the configuration itself, so the chain ends in a reference to the
    // object it started from.
    ZephrinConfig& same = config->setLogger(logger)
                              .setLogRequests(true)
                              .setLogResponses(true)
                              .setTimeoutMs(1500)
                              .setFollowRedirects(false)
                              .setMaxRedirects(2)
                              .setDefaultHeader("User-Agent", "a")
                              .setDefaultHeader("user-agent", "b")
                              .setDefaultHeader("User-Agent", "c");
    EXPECT_EQ(&same, config.get());
    EXPECT_EQ(config->logger(), logger);
    EXPECT_TRUE(config->logRequests());
    EXPECT_TRUE(config->logResponses());
    EXPECT_EQ(config->timeoutMs(), 1500);
    EXPECT_FALSE(config->followRedirects());
    EXPECT_EQ(config->maxRedirects(), 2);
    // Names compare by exact case: "c" replaces "a" under User-Agent, while user-agent remains an
    // entry of its own.
    EXPECT_EQ(config->defaultHeaders(), (HeaderMap{{"User-Agent", "c"}, {"user-agent", "b"}}));
}

TEST(HttpRequest, StartsWithDefaults) {
    const HttpRequest request(RequestMethod::PATCH, "https://h:9/p");
    EXPECT_EQ(request.method, RequestMethod::PATCH);
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.body.empty());
    EXPECT_EQ(request.timeoutMs, 30000);
    EXPECT_TRUE(request.followRedirects);
    EXPECT_EQ(request.maxRedirects, 5);
    // Unlike a default configuration, a bare request carries no logger.
    EXPECT_EQ(request.logger, nullptr);
    EXPECT_FALSE(request.logRequest);
    EXPECT_FALSE(request.logResponse);
}

TEST(ZephrinThreadFactory, RunsTheTaskOnANewJoinableThread) {
    ZephrinThreadFactory factory(7);
    EXPECT_EQ(factory.threadCount(), 7u);
    std::atomic<int> runs{0};
    // Needs no atomic: the task writes it before the thread ends, and it is read only after join.
    std::thread::id ranOn;
    std::thread thread = factory.createThread([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    ASSERT_TRUE(thread.joinable());
    // Taken before join, because a joined thread reports the empty id.
    const std::thread::id started = thread.get_id();
    thread.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, started);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace zephrin
