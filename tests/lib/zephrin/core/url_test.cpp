/*
 * Checks how a URL is split into scheme, host, port and path, and which URLs are refused. The
 * accepted forms go through the HttpRequest constructor, which normalises the text and fills its
 * fields from it. The last tests cover ensureNoRoutePlaceholder, a separate check that returns the
 * URL or throws if a name in braces was left in it; parseUrl itself lets such a name through.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zephrin/http_request.hpp>
#include <zephrin/url.hpp>

#include <stdexcept>

namespace zephrin {
namespace {

struct UrlCase {
    const char* name;
    const char* url;
    const char* normalised;
    const char* host;
    int port;
    const char* path;
    bool secure;
};

class UrlParsing : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlParsing, FillsHostPortPathAndScheme) {
    const UrlCase& c = GetParam();
    const HttpRequest request(RequestMethod::GET, c.url);
    EXPECT_EQ(request.url, c.normalised);
    EXPECT_EQ(request.host, c.host);
    EXPECT_EQ(request.port, c.port);
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.secure, c.secure);
}

// A missing scheme becomes http, and a written one keeps its case. The default port is 80, or 443
// for https. The host runs up to the first slash or port colon, so a query directly after it stays
// in the host, and ports such as 0 and 70000 are passed on without a range check.
INSTANTIATE_TEST_SUITE_P(
    Urls, UrlParsing,
    ::testing::Values(
        UrlCase{"NoSchemeGetsHttp", "example.com/api/v1", "http://example.com/api/v1",
                "example.com", 80, "/api/v1", false},
        UrlCase{"CapitalHttpsWithPort", "HTTPS://api.example.com:8443/x?y=1",
                "HTTPS://api.example.com:8443/x?y=1", "api.example.com", 8443, "/x?y=1", true},
        UrlCase{"HostOnly", "https://example.com", "https://example.com", "example.com", 443, "/",
                true},
        UrlCase{"QueryWithoutSlashBelongsToHost", "http://example.com?a=b",
                "http://example.com?a=b", "example.com?a=b", 80, "/", false},
        UrlCase{"UserInfoBelongsToHost", "http://user@example.com/p", "http://user@example.com/p",
                "user@example.com", 80, "/p", false},
        UrlCase{"PortZeroIsHandedOn", "http://h:0/", "http://h:0/", "h", 0, "/", false},
        UrlCase{"PortAbove65535IsHandedOn", "http://h:70000", "http://h:70000", "h", 70000, "/",
                false},
        UrlCase{"MixedCaseHttp", "hTTp://h/a", "hTTp://h/a", "h", 80, "/a", false},
        UrlCase{"Ipv4", "127.0.0.1:8080/health", "http://127.0.0.1:8080/health", "127.0.0.1", 8080,
                "/health", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlParsing, RejectsWithTheUrlInTheMessage) {
    // Besides a foreign scheme, an empty host and a bad port, a line break in the host or path is
    // refused, as it would otherwise reach the request head.
    for (const char* url : {"ftp://example.com/file", "http://", "http://:80/x", "http://h:/x",
                            "http://h:80x/", "http://h/a\r\nInjected: 1", "http://h\r\nX: y/p"}) {
        SCOPED_TRACE(url);
        try {
            HttpRequest request(RequestMethod::GET, url);
            // Does not stop the loop, so the remaining URLs are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid URL format: " + normalizeUrl(url));
        }
    }
}

// The port is all digits and so well formed, but converting it overflows. The exception is not a
// std::runtime_error, so a handler for the format error does not catch it.
TEST(UrlParsing, PortBeyond32BitsIsOutOfRange) {
    EXPECT_THROW(HttpRequest(RequestMethod::GET, "http://h:99999999999/"), std::out_of_range);
}

TEST(UrlParsing, VeryLongUrlDoesNotExhaustTheStack) {
    const std::string url = "http://h/" + std::string(2'000'000, 'a');
    // The two million letters plus the leading slash.
    EXPECT_EQ(parseUrl(url).path.size(), 2'000'001u);
}

TEST(RoutePlaceholder, NamesTheFirstPlaceholder) {
    const std::string url = "https://h/projects/{project_id}/runs/{runId}";
    EXPECT_EQ(parseUrl(url).path, "/projects/{project_id}/runs/{runId}");
    try {
        ensureNoRoutePlaceholder(url);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        // Only project_id is named, although runId is unresolved too.
        EXPECT_STREQ(error.what(),
                     ("Unresolved route placeholder {project_id} in URL: " + url).c_str());
    }
}

TEST(RoutePlaceholder, PassesTextThatIsNotAPlaceholder) {
    // A placeholder needs a closed, non-empty name, and a hyphen disqualifies it. Percent-encoded
    // braces are not decoded first.
    for (const char* url : {"https://h/a/{project-id}", "https://h/{}", "https://h/{{x-y}",
                            "https://h/%7Bx%7D", "https://h/{ab"}) {
        EXPECT_EQ(ensureNoRoutePlaceholder(url), url);
    }
    // The first brace is skipped, and "{x}" after it still counts as a placeholder.
    EXPECT_THROW(ensureNoRoutePlaceholder("https://h/{{x}"), std::runtime_error);
}

}  // namespace
}  // namespace zephrin
