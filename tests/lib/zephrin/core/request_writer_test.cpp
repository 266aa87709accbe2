#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

namespace zephrin {
namespace {

TEST(SerializeRequest, GetWithoutHeadersOmitsPortAndLength) {
    const HttpRequest request(RequestMethod::GET, "http://api.example.com:8080/v1/items?q=1");
    EXPECT_EQ(serializeRequest(request),
              "GET /v1/items?q=1 HTTP/1.1\r\n"
              "Host: api.example.com\r\n"
              "Connection: keep-alive\r\n"
              "\r\n");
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
