// Waiting when the service asks: which answers are sent again, how long velm waits, and when it
// gives up instead.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/http/retry_after.hpp"
#include "infrastructure/http/retrying_transport.hpp"
#include "recording_transport.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

using port::HttpMethod;
using std::chrono::seconds;

// 2026-12-15 12:00:00 UTC.
const std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours{12};

struct RetryAfterCase {
    const char* value;
    std::optional<long long> seconds;
};

const RetryAfterCase kRetryAfterValues[] = {
    {"0", 0},
    {"7", 7},
    {" 12\t", 12},
    {"1000000000000", 1000000000000},
    {"99999999999999999999999", 9223372036854775807},
    {"Tue, 15 Dec 2026 12:00:30 GMT", 30},
    {"Tuesday, 15-Dec-26 12:01:00 GMT", 60},
    {"Tue Dec 15 12:00:05 2026", 5},
    {"Tue, 15 Dec 2026 11:00:00 GMT", 0},
    {"Sun, 06 Nov 1994 08:49:37 GMT", 0},
    {"", std::nullopt},
    {"-5", std::nullopt},
    {"+5", std::nullopt},
    {"5s", std::nullopt},
    {"soon", std::nullopt},
    {"Tue, 31 Feb 2026 12:00:00 GMT", std::nullopt},
    {"Tue, 15 Dec 2026 12:00:30 UTC", std::nullopt},
    {"Tue, 15 Dec 2026 25:00:30 GMT", std::nullopt},
};

TEST(RetryAfter, ReadsSecondsAndTheThreeDateForms) {
    for (const RetryAfterCase& c : kRetryAfterValues) {
        SCOPED_TRACE(c.value);
        const auto delay = retryAfterDelay(c.value, kNow);
        ASSERT_EQ(delay.has_value(), c.seconds.has_value());
        if (delay) {
            EXPECT_EQ(delay->count(), *c.seconds);
        }
    }
}

port::HttpTransportResponse answer(int status, std::optional<std::string> retryAfter) {
    port::HttpTransportResponse response;
    response.statusCode = status;
    response.body = R"({"message":"busy"})";
    if (retryAfter) {
        response.headers.push_back({"retry-after", *retryAfter});
    }
    return response;
}

port::HttpTransportRequest request(HttpMethod method, std::string path) {
    port::HttpTransportRequest sent;
    sent.method = method;
    sent.path = std::move(path);
    return sent;
}

struct Fixture {
    std::shared_ptr<TransportScript> script = std::make_shared<TransportScript>();
    std::vector<long long> sleptMs;
    std::vector<std::string> trace;

    RetryingTransport transport(int retries = RetryPolicy::kDefaultRetries) {
        return RetryingTransport(
            std::make_unique<RecordingTransport>(script), RetryPolicy{.retries = retries},
            [this](std::chrono::milliseconds wait) { sleptMs.push_back(wait.count()); },
            [] { return kNow; }, [this](const std::string& line) { trace.push_back(line); });
    }
};

TEST(RetryingTransport, WaitsAsAskedThenSendsAgain) {
    Fixture f;
    f.script->replies = {answer(429, "2"), answer(503, "Tue, 15 Dec 2026 12:00:01 GMT"),
                         answer(200, std::nullopt)};
    const auto response = f.transport().send(request(HttpMethod::GET, "/api/x"));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(f.script->requests.size(), 3u);
    EXPECT_EQ(f.sleptMs, (std::vector<long long>{2000, 1000}));
    EXPECT_EQ(f.trace, (std::vector<std::string>{
                           "HTTP 429 for GET /api/x; waiting 2 seconds as the service asked "
                           "(retry 1 of 3)",
                           "HTTP 503 for GET /api/x; waiting 1 second as the service asked "
                           "(retry 2 of 3)"}));
}

struct NoRetryCase {
    const char* name;
    HttpMethod method;
    port::HttpTransportResponse reply;
    int retries;
    std::string failure;
};

port::HttpTransportResponse timedOut() {
    auto response = answer(503, "1");
    response.timedOut = true;
    response.failure = "no answer within 30 seconds";
    return response;
}

TEST(RetryingTransport, AnswersThatAreNotSentAgain) {
    const NoRetryCase cases[] = {
        {"POST", HttpMethod::POST, answer(503, "1"), 3, ""},
        {"PATCH", HttpMethod::PATCH, answer(429, "1"), 3, ""},
        {"no Retry-After", HttpMethod::GET, answer(429, std::nullopt), 3, ""},
        {"unusable Retry-After", HttpMethod::PUT, answer(503, "later"), 3, ""},
        {"another status", HttpMethod::DELETE, answer(500, "1"), 3, ""},
        {"retries off", HttpMethod::GET, answer(429, "1"), 0, ""},
        {"local timeout", HttpMethod::GET, timedOut(), 3, "no answer within 30 seconds"},
        {"wait beyond the cap", HttpMethod::HEAD, answer(429, "1000000000000"), 3,
         "the service asked to wait 1000000000000 seconds before trying again; velm waits at "
         "most 30 seconds"},
        {"date beyond the cap", HttpMethod::GET, answer(503, "Tue, 15 Dec 2026 12:00:31 GMT"), 3,
         "the service asked to wait 31 seconds before trying again; velm waits at most 30 "
         "seconds"},
    };
    for (const NoRetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.script->replies = {c.reply};
        const auto response = f.transport(c.retries).send(request(c.method, "/p"));
        EXPECT_EQ(response.statusCode, c.reply.statusCode);
        EXPECT_EQ(response.body, c.reply.body);
        EXPECT_EQ(response.failure, c.failure);
        EXPECT_EQ(f.script->requests.size(), 1u);
        EXPECT_TRUE(f.sleptMs.empty());
        f.script->verify();
    }
}

TEST(RetryingTransport, GivesUpAfterTheConfiguredRetries) {
    Fixture f;
    f.script->replies = {answer(429, "1"), answer(429, "1"), answer(429, "1")};
    const auto response = f.transport(2).send(request(HttpMethod::DELETE, "/p"));
    EXPECT_EQ(response.statusCode, 429);
    EXPECT_EQ(response.failure, "still busy after 2 retries");
    EXPECT_EQ(f.script->requests.size(), 3u);
    EXPECT_EQ(f.sleptMs, (std::vector<long long>{1000, 1000}));
}

TEST(RetryingTransport, MaxRetriesVariable) {
    const std::pair<std::optional<std::string>, int> valid[] = {
        {std::nullopt, 3}, {"", 3}, {"0", 0}, {"10", 10}, {"007", 7}};
    for (const auto& [value, retries] : valid) {
        SCOPED_TRACE(value.value_or("(unset)"));
        const auto policy = retryPolicyFromEnvironment(
            [&](const char*) -> std::optional<std::string> { return value; });
        EXPECT_EQ(policy.retries, retries);
        EXPECT_EQ(policy.longestWait, seconds(30));
    }
    for (const char* value : {"11", "-1", "+1", " 1", "1 ", "three", "99999999999"}) {
        SCOPED_TRACE(value);
        try {
            retryPolicyFromEnvironment(
                [&](const char*) -> std::optional<std::string> { return value; });
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "VELM_MAX_RETRIES must be between 0 and 10");
        }
    }
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
