#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

namespace zephrin {
namespace {

TEST(SerializeRequest, GetWithoutHeadersNamesThePortAndNoLength) {
    const HttpRequest request(RequestMethod::GET, "http://api.example.com:8080/v1/items?q=1");
    EXPECT_EQ(serializeRequest(request),
              "GET /v1/items?q=1 HTTP/1.1\r\n"
              "Host: api.example.com:8080\r\n"
              "Connection: keep-alive\r\n"
              "\r\n");
}

// Host names the port unless it is the scheme's own.
TEST(SerializeRequest, HostCarriesThePortUnlessTheSchemeDefault) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/", "Host: h\r\n"},
        {"http://h:80/", "Host: h\r\n"},
        {"https://h/", "Host: h\r\n"},
        {"https://h:443/", "Host: h\r\n"},
        {"https://h:8443/", "Host: h:8443\r\n"},
        {"https://h:80/", "Host: h:80\r\n"},
        {"http://h:443/", "Host: h:443\r\n"},
        {"http://127.0.0.1:9/", "Host: 127.0.0.1:9\r\n"},
    };
    for (const auto& [url, host] : cases) {
        const std::string wire = serializeRequest(HttpRequest(RequestMethod::GET, url));
        EXPECT_NE(wire.find(std::string("HTTP/1.1\r\n") + host), std::string::npos) << url << wire;
    }
}

// Through a proxy a plain request names its whole target, and Host still names the origin.
TEST(SerializeRequest, AbsoluteFormThroughAProxyKeepsThePortInHost) {
    HttpRequest request(RequestMethod::GET, "http://origin.test:8080/a?b");
    request.proxy = HttpProxy{"proxy.test", 3128, ""};
    EXPECT_EQ(serializeRequest(request),
              "GET http://origin.test:8080/a?b HTTP/1.1\r\nHost: origin.test:8080\r\n"
              "Connection: keep-alive\r\n\r\n");
}

TEST(SerializeRequest, PostGetsContentLengthAndHeadersInMapOrder) {
    HttpRequest request(RequestMethod::POST, "https://h/x");
    request.headers = {{"accept", "*/*"}, {"User-Agent", "velm"}, {"Authorization", "Bearer t"}};
    request.body = "{}";
    EXPECT_EQ(serializeRequest(request),
              "POST /x HTTP/1.1\r\nHost: h\r\nConnection: keep-alive\r\n"
              "Authorization: Bearer t\r\nUser-Agent: velm\r\naccept: */*\r\n"
              "Content-Length: 2\r\n\r\n{}");
}

TEST(SerializeRequest, CallerHeadersSuppressGeneratedOnes) {
    HttpRequest request(RequestMethod::PUT, "h/x");
    request.headers = {{"content-length", "2"}, {"CONNECTION", "close"}, {"Host", "other"}};
    request.body = "ab";
    EXPECT_EQ(serializeRequest(request),
              "PUT /x HTTP/1.1\r\nHost: h\r\n"
              "CONNECTION: close\r\nHost: other\r\ncontent-length: 2\r\n\r\nab");
}

TEST(SerializeRequest, EmptyBodyNeverGetsContentLength) {
    for (RequestMethod method :
         {RequestMethod::POST, RequestMethod::DELETE, RequestMethod::PATCH}) {
        const std::string wire = serializeRequest(HttpRequest(method, "h/"));
        EXPECT_EQ(wire.find("Content-Length"), std::string::npos) << wire;
        EXPECT_TRUE(wire.ends_with("keep-alive\r\n\r\n")) << wire;
    }
}

TEST(SerializeRequest, MethodTokens) {
    const std::pair<RequestMethod, const char*> cases[] = {{RequestMethod::GET, "GET"},
                                                           {RequestMethod::POST, "POST"},
                                                           {RequestMethod::PUT, "PUT"},
                                                           {RequestMethod::PATCH, "PATCH"},
                                                           {RequestMethod::DELETE, "DELETE"},
                                                           {RequestMethod::HEAD, "HEAD"},
                                                           {RequestMethod::OPTIONS, "OPTIONS"},
                                                           {static_cast<RequestMethod>(7), "GET"},
                                                           {static_cast<RequestMethod>(-1), "GET"}};
    for (const auto& [method, token] : cases) {
        EXPECT_EQ(methodToken(method), token);
        EXPECT_TRUE(
            serializeRequest(HttpRequest(method, "h/p")).starts_with(std::string(token) + " /p "));
    }
}

}  // namespace
}  // namespace zephrin
