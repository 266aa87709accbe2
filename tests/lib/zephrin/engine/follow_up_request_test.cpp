#include <zephrin/redirect.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zephrin {
namespace {

HttpResponse redirectResponse(int status, const std::string& location) {
    HeaderFields headers;
    if (!location.empty()) {
        headers.add("Location", location);
    }
    return HttpResponse(status, "Redirect", headers, "");
}

struct TargetCase {
    const char* name;
    const char* from;
    int status;
    const char* location;
    const char* wantUrl;
    RequestMethod wantMethod;
    bool wantBody;
};

class FollowUpTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(FollowUpTargetTest, BuildsTargetMethodAndBody) {
    const auto& c = GetParam();
    HttpRequest post(RequestMethod::POST, c.from);
    post.body = "payload";
    post.headers["Content-Length"] = "7";
    const auto next = buildFollowUpRequest(post, redirectResponse(c.status, c.location));
    EXPECT_EQ(next.url, c.wantUrl);
    EXPECT_EQ(next.method, c.wantMethod);
    EXPECT_EQ(next.body, c.wantBody ? "payload" : "");
    EXPECT_FALSE(next.headers.contains("Content-Length"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowUpTargetTest,
    testing::Values(TargetCase{"AbsoluteLocation", "http://a.test/x", 302,
                               "https://b.test:8443/y?q=1", "https://b.test:8443/y?q=1",
                               RequestMethod::GET, false},
                    TargetCase{"RootRelative", "http://a.test:8080/deep/path", 302, "/next",
                               "http://a.test:8080/next", RequestMethod::GET, false},
                    TargetCase{"RelativeJoinedToRoot", "https://a.test/deep/path", 303, "next",
                               "https://a.test/next", RequestMethod::GET, false},
                    TargetCase{"DefaultPortOmitted", "https://a.test:443/x", 301, "/y",
                               "https://a.test/y", RequestMethod::GET, false},
                    TargetCase{"TemporaryKeepsPost", "http://a.test/x", 307, "/y",
                               "http://a.test/y", RequestMethod::POST, true},
                    TargetCase{"PermanentKeepsPost", "http://a.test/x", 308, "/y",
                               "http://a.test/y", RequestMethod::POST, true},
                    TargetCase{"UpperCaseSchemeIsRelative", "http://a.test/x", 302,
                               "HTTP://b.test/", "http://a.test/HTTP://b.test/", RequestMethod::GET,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FollowUpRequestTest, HeadStaysHeadOnSeeOther) {
    HttpRequest head(RequestMethod::HEAD, "http://a.test/x");
    EXPECT_EQ(buildFollowUpRequest(head, redirectResponse(303, "/y")).method, RequestMethod::HEAD);
}

TEST(FollowUpRequestTest, CredentialsStayWithTheirOrigin) {
    HttpRequest request(RequestMethod::GET, "http://a.test:8080/x");
    request.headers = {{"authorization", "Bearer secret"},
                       {"Cookie", "c=1"},
                       {"velmora-token", "secret"},
                       {"Host", "a.test"},
                       {"Connection", "close"},
                       {"Accept", "application/json"}};
    request.timeoutMs = 1234;
    request.maxRedirects = 3;

    const auto same = buildFollowUpRequest(request, redirectResponse(302, "http://A.TEST:8080/y"));
    EXPECT_EQ(same.headers.count("authorization"), 1u);
    EXPECT_EQ(same.headers.count("velmora-token"), 1u);
    EXPECT_EQ(same.headers.count("Host"), 0u);
    EXPECT_EQ(same.headers.count("Connection"), 0u);
    EXPECT_EQ(same.timeoutMs, 1234);
    EXPECT_EQ(same.maxRedirects, 3);

    for (const char* elsewhere :
         {"http://b.test:8080/y", "https://a.test:8080/y", "http://a.test:8081/y"}) {
        const auto next = buildFollowUpRequest(request, redirectResponse(302, elsewhere));
        EXPECT_EQ(next.headers, (HeaderMap{{"Accept", "application/json"}})) << elsewhere;
    }
}

TEST(FollowUpRequestTest, UnparsableTargetRaisesTheUrlError) {
    HttpRequest request(RequestMethod::GET, "http://a.test/x");
    try {
        buildFollowUpRequest(request, redirectResponse(302, "http://:80/y"));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid URL format: http://:80/y");
    }
}

TEST(FollowUpRequestTest, FollowDecision) {
    HttpRequest request(RequestMethod::GET, "http://a.test/x");
    request.maxRedirects = 2;
    EXPECT_TRUE(shouldFollowRedirect(request, redirectResponse(302, "/y"), 1));
    EXPECT_FALSE(shouldFollowRedirect(request, redirectResponse(302, "/y"), 2));
    EXPECT_FALSE(shouldFollowRedirect(request, redirectResponse(302, ""), 0));
    EXPECT_FALSE(shouldFollowRedirect(request, redirectResponse(200, "/y"), 0));
    request.followRedirects = false;
    EXPECT_FALSE(shouldFollowRedirect(request, redirectResponse(302, "/y"), 0));
}

}  // namespace
}  // namespace zephrin
