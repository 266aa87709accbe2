// The client facade lives beside the TLS tests: both are the library's outer layer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zephrin/dumps.hpp"
#include "zephrin/zephrin_client.hpp"

namespace zephrin {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

class RecordingLogger : public LoggerAdapter {
  public:
    void trace(const std::string& m) override { record("trace", m); }
    void debug(const std::string& m) override { record("debug", m); }
    void info(const std::string& m) override { record("info", m); }
    void warn(const std::string& m) override { record("warn", m); }
    void error(const std::string& m) override { record("error", m); }
    void critical(const std::string& m) override { record("critical", m); }
    bool isEnabled(LogLevel) const override { return true; }

    std::vector<std::pair<std::string, std::string>> lines;

  private:
    void record(const std::string& level, const std::string& message) {
        lines.emplace_back(level, message);
    }
};

/// Answers every request with `reply` and keeps what it was asked.
class FakeHttpClient : public HttpClient {
  public:
    explicit FakeHttpClient(HttpResponse reply) : reply_(std::move(reply)) {}

    HttpResponse execute(HttpRequest request) override {
        std::lock_guard lock(mutex_);
        sent.push_back(std::move(request));
        return reply_;
    }
    std::future<HttpResponse> executeAsync(HttpRequest request) override {
        std::promise<HttpResponse> promise;
        promise.set_value(execute(std::move(request)));
        return promise.get_future();
    }
    HttpResponse perform(HttpRequest request) override { return execute(std::move(request)); }
    void executeWithCallback(HttpRequest request, ResponseCallback callback) override {
        callback(execute(std::move(request)));
    }
    void configure(ClientLimits) override {}

    std::vector<HttpRequest> sent;

  private:
    std::mutex mutex_;
    HttpResponse reply_;
};

struct Facade {
    std::shared_ptr<ZephrinConfig> config = std::make_shared<ZephrinConfig>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<FakeHttpClient> fake;
    std::atomic<int> created{0};
    ZephrinClient client;

    explicit Facade(HttpResponse reply = HttpResponse(200, "OK", {}, ""))
        : fake(std::make_shared<FakeHttpClient>(std::move(reply))),
          client(config, [this](const std::shared_ptr<ZephrinConfig>&) {
              ++created;
              return fake;
          }) {
        config->setLogger(logger);
    }
};

TEST(ZephrinClientTest, RequestsTakeTheConfigurationsSettings) {
    Facade facade;
    facade.config->setTimeoutMs(1234)
        .setFollowRedirects(false)
        .setMaxRedirects(2)
        .setLogRequests(true)
        .setDefaultHeader("User-Agent", "Velm/0.1.1");

    const HttpRequest request = facade.client.patch("https://example.test:8443/a?b=c").request();

    EXPECT_EQ(request.method, RequestMethod::PATCH);
    EXPECT_EQ(request.url, "https://example.test:8443/a?b=c");
    EXPECT_EQ(request.host, "example.test");
    EXPECT_EQ(request.port, 8443);
    EXPECT_EQ(request.timeoutMs, 1234);
    EXPECT_FALSE(request.followRedirects);
    EXPECT_EQ(request.maxRedirects, 2);
    EXPECT_EQ(request.logger, facade.logger);
    EXPECT_TRUE(request.logRequest);
    EXPECT_FALSE(request.logResponse);
    EXPECT_THAT(request.headers, ElementsAre(Pair("User-Agent", "Velm/0.1.1")));
}

TEST(ZephrinClientTest, EachVerbBuildsItsMethod) {
    Facade facade;
    const std::string url = "http://h/";
    EXPECT_EQ(facade.client.get(url).request().method, RequestMethod::GET);
    EXPECT_EQ(facade.client.post(url).request().method, RequestMethod::POST);
    EXPECT_EQ(facade.client.put(url).request().method, RequestMethod::PUT);
    EXPECT_EQ(facade.client.patch(url).request().method, RequestMethod::PATCH);
    EXPECT_EQ(facade.client.del(url).request().method, RequestMethod::DELETE);
}

TEST(ZephrinClientTest, CreatesTheClientOnceOnFirstUse) {
    Facade facade;
    EXPECT_EQ(facade.created, 0);

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] { facade.client.get("http://h/").execute(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(facade.created, 1);
    EXPECT_EQ(facade.fake->sent.size(), 4u);
}

TEST(ZephrinClientTest, ClientCreationErrorsComeOutOfTheBuilderCall) {
    ZephrinClient client(std::make_shared<ZephrinConfig>(),
                         [](const std::shared_ptr<ZephrinConfig>&) -> std::shared_ptr<HttpClient> {
                             throw std::runtime_error("epoll_create1 failed: 24");
                         });

    EXPECT_THROW(client.get("http://h/"), std::runtime_error);
}

TEST(ZephrinClientTest, InvalidUrlIsRejectedByTheBuilderCall) {
    Facade facade;
    EXPECT_THROW(facade.client.get("ftp://h/"), std::runtime_error);
}

TEST(RequestBuilderTest, HeadersNeverReplaceWhatIsAlreadySet) {
    Facade facade;
    facade.config->setDefaultHeader("User-Agent", "Velm/0.1.1");

    const HttpResponse response = facade.client.post("http://h/x")
                                      .header("Accept", "text/plain")
                                      .header("Accept", "application/json")
                                      .headers({{"User-Agent", "curl"},
                                                {"user-agent", "other"},
                                                {"Content-Type", "application/json"}})
                                      .body("{}")
                                      .execute();

    EXPECT_EQ(response.statusCode, 200);
    ASSERT_EQ(facade.fake->sent.size(), 1u);
    const HttpRequest& sent = facade.fake->sent.front();
    EXPECT_THAT(
        sent.headers,
        ElementsAre(Pair("Accept", "application/json"), Pair("Content-Type", "application/json"),
                    Pair("User-Agent", "Velm/0.1.1"), Pair("user-agent", "other")));
    EXPECT_EQ(sent.body, "{}");
}

TEST(RequestBuilderTest, HeaderReplacesADefaultOfTheSameExactName) {
    Facade facade;
    facade.config->setDefaultHeader("User-Agent", "Velm/0.1.1");

    facade.client.get("http://h/").header("User-Agent", "mine").execute();

    EXPECT_THAT(facade.fake->sent.front().headers, ElementsAre(Pair("User-Agent", "mine")));
}

TEST(RequestDumpTest, MasksCredentialsAndListsHeadersInOrder) {
    Facade facade;
    facade.config->setLogRequests(true)
        .setDefaultHeader("Authorization", "Bearer s3cret-token-value")
        .setDefaultHeader("velmora-token", "s3cret-token-value");

    facade.client.post("http://h/items")
        .headers({{"X-Refresh-TOKEN", "s3cret-refresh"},
                  {"authorization", "Basic s3cret-basic"},
                  {"Accept", "application/json"}})
        .body("{\"a\":1}")
        .execute();

    ASSERT_EQ(facade.logger->lines.size(), 1u);
    EXPECT_EQ(facade.logger->lines[0].first, "info");
    EXPECT_EQ(facade.logger->lines[0].second,
              "HTTP Request: POST http://h/items Headers: Accept=application/json, "
              "Authorization=***, X-Refresh-TOKEN=***, authorization=***, velmora-token=*** "
              "Body: {\"a\":1}");
    EXPECT_THAT(facade.logger->lines[0].second, Not(HasSubstr("s3cret")));
}

TEST(RequestDumpTest, ShowsAtMostTheFirstHundredBodyBytes) {
    HttpRequest request(RequestMethod::PUT, "http://h/");
    request.body = std::string(100, 'a');
    EXPECT_EQ(requestDump(request), "HTTP Request: PUT http://h/ Body: " + std::string(100, 'a'));

    request.body = std::string(100, 'b') + "c";
    EXPECT_EQ(requestDump(request),
              "HTTP Request: PUT http://h/ Body: " + std::string(100, 'b') + "...");
}

TEST(RequestDumpTest, UnresolvedPlaceholderFailsOnlyWhenDumping) {
    Facade facade;
    EXPECT_NO_THROW(facade.client.get("http://h/projects/{projectId}").execute());
    EXPECT_EQ(facade.fake->sent.size(), 1u);

    facade.config->setLogRequests(true);
    try {
        facade.client.get("http://h/projects/{projectId}").execute();
        FAIL() << "expected the placeholder error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(
            error.what(),
            "Unresolved route placeholder {projectId} in URL: http://h/projects/{projectId}");
    }
    EXPECT_EQ(facade.fake->sent.size(), 1u);
}

TEST(RequestDumpTest, NothingIsWrittenWithoutALogger) {
    Facade facade;
    facade.config->setLogRequests(true).setLogResponses(true).setLogger(nullptr);

    EXPECT_EQ(facade.client.get("http://h/").execute().statusCode, 200);
    EXPECT_THAT(facade.logger->lines, IsEmpty());
}

struct ResponseDumpCase {
    std::string name;
    HttpResponse response;
    std::string level;
    std::string text;
};

void PrintTo(const ResponseDumpCase& c, std::ostream* out) {
    *out << c.name;
}

class ResponseDumpTest : public ::testing::TestWithParam<ResponseDumpCase> {};

TEST_P(ResponseDumpTest, GoesToTheLevelOfItsStatus) {
    const ResponseDumpCase& c = GetParam();
    Facade facade(c.response);
    facade.config->setLogResponses(true);

    facade.client.get("http://h/").execute();

    ASSERT_EQ(facade.logger->lines.size(), 1u);
    EXPECT_EQ(facade.logger->lines[0].first, c.level);
    EXPECT_EQ(facade.logger->lines[0].second, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ResponseDumpTest,
    ::testing::Values(
        ResponseDumpCase{"NoContentIsInfo", HttpResponse(204, "No Content", {}, ""), "info",
                         "HTTP Response: 204 No Content Content-Length: 0"},
        ResponseDumpCase{
            "NotFoundIsWarn",
            HttpResponse(404, "Not Found",
                         {{"Content-Type", "text/plain"}, {"Content-Length", "4"}}, "gone"),
            "warn",
            "HTTP Response: 404 Not Found Content-Length: 4 Content-Type: text/plain "
            "Body: gone"},
        ResponseDumpCase{"FailureIsWarn", HttpResponse::failure("Failed to acquire connection"),
                         "warn", "HTTP Response: 0 Failed to acquire connection Content-Length: 0"},
        ResponseDumpCase{
            "LongBodyIsShortened", HttpResponse(200, "OK", {}, std::string(1001, 'x')), "info",
            "HTTP Response: 200 OK Content-Length: 1001 Body: " + std::string(1000, 'x') + "..."}),
    [](const ::testing::TestParamInfo<ResponseDumpCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zephrin
