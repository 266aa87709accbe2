#include <gtest/gtest.h>
#include <zephrin/http_response.hpp>

namespace zephrin {
namespace {

TEST(HttpResponseHeaders, LookupIgnoresCaseButNotLength) {
    const HttpResponse response(200, "OK",
                                {{"Content-Length-Extra", "9"},
                                 {"Content-TYPE", "text/plain"},
                                 {"x-a", "first"},
                                 {"X-A", "upper"}},
                                "abc");
    EXPECT_EQ(response.getHeader("content-type"), "text/plain");
    EXPECT_EQ(response.contentType(), "text/plain");
    EXPECT_EQ(response.getHeader("x-a"), "first, upper");  // both, in arrival order
    EXPECT_EQ(response.getHeader("content-length"), "");
    EXPECT_EQ(response.contentLength(), 3u);
}

// A repeated field means its values joined as one list, and none is lost; Set-Cookie values may
// hold commas themselves, so they are never joined.
TEST(HttpResponseHeaders, RepeatedFieldsJoinedExceptSetCookie) {
    const HeaderFields fields{
        {"Link", "<a>"}, {"Set-Cookie", "a=1; Expires=Wed, 21 Oct 2026 07:28:00 GMT"},
        {"link", "<b>"}, {"set-cookie", "b=2"},
        {"Empty", ""},   {"empty", "x"}};
    EXPECT_EQ(fields.get("LINK"), "<a>, <b>");
    EXPECT_EQ(fields.get("Set-Cookie"), "a=1; Expires=Wed, 21 Oct 2026 07:28:00 GMT");
    EXPECT_EQ(fields.values("set-cookie"),
              (std::vector<std::string>{"a=1; Expires=Wed, 21 Oct 2026 07:28:00 GMT", "b=2"}));
    EXPECT_EQ(fields.get("empty"), ", x");
    EXPECT_EQ(fields.get("missing"), std::nullopt);
    EXPECT_TRUE(fields.contains("LINK"));
    EXPECT_FALSE(fields.contains("Lin"));
    EXPECT_TRUE(fields.values("missing").empty());
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields.begin()->name, "Link");
}

TEST(HttpResponseHeaders, ContentLength) {
    const struct {
        const char* value;
        std::uint64_t expected;
    } cases[] = {{"42", 42},
                 {" 7 ", 7},
                 {"12abc", 12},
                 {"", 5},
                 {"abc", 5},
                 {"-1", 5},
                 {"99999999999999999999", 5},
                 {"18446744073709551615", 18446744073709551615u}};
    for (const auto& c : cases) {
        const HttpResponse response(200, "OK", {{"Content-Length", c.value}}, "12345");
        EXPECT_EQ(response.contentLength(), c.expected) << c.value;
    }
    EXPECT_EQ(HttpResponse(200, "OK", {}, "").contentType(), "");
}

TEST(HttpResponseHeaders, ContentEncodingDetection) {
    const struct {
        const char* value;
        ContentEncoding expected;
    } cases[] = {{"gzip", ContentEncoding::Gzip},
                 {"x-GZIP", ContentEncoding::Gzip},
                 {"Deflate", ContentEncoding::Deflate},
                 {"deflate, gzip", ContentEncoding::Deflate},
                 {"gzip, deflate", ContentEncoding::Gzip},
                 {"br", ContentEncoding::None},
                 {"", ContentEncoding::None},
                 {"identity", ContentEncoding::None}};
    for (const auto& c : cases) {
        EXPECT_EQ(HttpResponse(200, "OK", {{"content-encoding", c.value}}, "x").contentEncoding,
                  c.expected)
            << c.value;
    }
    EXPECT_EQ(HttpResponse(200, "OK", {}, "x").contentEncoding, ContentEncoding::None);
}

TEST(HttpResponseHeaders, FailureResponseHasNoHeadersOrBody) {
    const HttpResponse failure = HttpResponse::failure("Connection refused");
    EXPECT_EQ(failure.outcome, Outcome::Failed);
    EXPECT_EQ(failure.statusCode, 0);
    EXPECT_EQ(failure.statusMessage, "Connection refused");
    EXPECT_TRUE(failure.headers.empty());
    EXPECT_TRUE(failure.body().empty());
    EXPECT_EQ(HttpResponse::failure("Request timeout", 408).statusCode, 408);
}

TEST(HttpResponseHeaders, TimeoutResponseIsTypedAndCarriesTheDeadline) {
    const HttpResponse timeout = HttpResponse::timeout(1500);
    EXPECT_EQ(timeout.outcome, Outcome::TimedOut);
    EXPECT_EQ(timeout.statusCode, 408);
    EXPECT_EQ(timeout.statusMessage, "Request Timeout");
    EXPECT_TRUE(timeout.headers.empty());
    EXPECT_EQ(timeout.body(), "Request timed out after 1500 ms");
    // A server's answer, even one that copies the text, is an answer.
    EXPECT_EQ(HttpResponse(408, "Request Timeout", {}, "Request timed out after 1500 ms").outcome,
              Outcome::Answered);
}

TEST(HeaderHelpers, MatchNamesIgnoringAsciiCaseOnly) {
    const HeaderMap headers{{"Connection", " Keep-Alive "}, {"X-\xC4", "v"}};
    EXPECT_TRUE(hasHeader(headers, "connection"));
    EXPECT_FALSE(hasHeader(headers, "connectio"));
    EXPECT_TRUE(hasHeader(headers, "x-\xC4"));
    EXPECT_FALSE(hasHeader(headers, "x-\xE4"));  // only A-Z are folded
    EXPECT_EQ(findHeader(headers, "CONNECTION"), " Keep-Alive ");
    EXPECT_EQ(findHeader(headers, "missing"), std::nullopt);
    EXPECT_TRUE(headerValueIs(headers, "connection", "keep-alive"));
    EXPECT_FALSE(headerValueIs(headers, "connection", "close"));
    EXPECT_EQ(trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
    EXPECT_EQ(trim("   "), "");
}

}  // namespace
}  // namespace zephrin
