#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

#include "expect_malformed.hpp"

#include <stdexcept>

namespace zephrin {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    int status;
    std::string message;
    HeaderFields headers;
    std::string body;
};

std::vector<ParseCase> parseCases() {
    return {
        {"Simple",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
         200,
         "OK",
         {{"Content-Type", "application/json"}, {"Content-Length", "2"}},
         "{}"},
        {"NamesKeptAsReceivedValuesTrimmed",
         "HTTP/1.0 404   Not  Found \r\nx-Odd:  v a l \t\r\nEmpty:\r\nA:b:c\r\n\r\n",
         404,
         "Not  Found",
         {{"x-Odd", "v a l"}, {"Empty", ""}, {"A", "b:c"}},
         ""},
        {"NoReasonPhrase", "HTTP/1.1 204\r\n\r\n", 204, "", {}, ""},
        {"RepeatedNamesKeptInOrder",
         "HTTP/1.1 200 OK\r\nA: 1\r\nB: x\r\nA: 2\r\na: 3\r\n\r\n",
         200,
         "OK",
         {{"A", "1"}, {"B", "x"}, {"A", "2"}, {"a", "3"}},
         ""},
        {"BareLineFeeds",
         "HTTP/1.1 201 Created\nA: 1\nB: 2\r\n\r\nbody",
         201,
         "Created",
         {{"A", "1"}, {"B", "2"}},
         "body"},
        {"BareEmptyLineEndsHeaders",
         "HTTP/1.1 200 OK\r\nA: 1\n\nB: 2\r\n\r\n",
         200,
         "OK",
         {{"A", "1"}},
         ""},
        {"Chunked",
         "HTTP/1.1 200 OK\r\ntransfer-encoding: "
         "Chunked\r\n\r\n4\r\nWiki\r\n5;x=y\r\npedia\r\n0\r\nT: 1\r\n\r\n",
         200,
         "OK",
         {{"transfer-encoding", "Chunked"}},
         "Wikipedia"},
        {"BodyKeepsBinaryBytes",
         std::string("HTTP/1.1 200 OK\r\n\r\n\0\r\n\xff", 23),
         200,
         "OK",
         {},
         std::string("\0\r\n\xff", 4)},
    };
}

class ResponseParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ResponseParsing, Parses) {
    const ParseCase& c = GetParam();
    const HttpResponse response = parseResponse(c.text);
    EXPECT_EQ(response.statusCode, c.status);
    EXPECT_EQ(response.statusMessage, c.message);
    EXPECT_EQ(response.headers, c.headers);
    EXPECT_EQ(response.rawBody, c.body);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseParsing, ::testing::ValuesIn(parseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What cannot be read as one whole response fails with the reason the scan gives.
TEST(ResponseParsing, FailuresSayWhy) {
    const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "incomplete response"},
        {"HTTP/1.1 200 OK\r\nA: b\r\n", "incomplete response"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nab", "incomplete response"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nab", "bytes after the end of the response"},
        {"\r\n\r", "invalid status line"},
        {"Content-Length: 1\r\nA: 1\r\n\r\nx", "invalid status line"},
        {"HTTP/2 200 OK\r\n\r\n", "invalid status line"},
        {"HTTP/1.1 20 OK\r\n\r\n", "invalid status line"},
        {"HTTP/1.1200 OK\r\n\r\n", "invalid status line"},
        {"HTTP/1.1 200 O\rK\r\n\r\n", "invalid status line"},
        {"HTTP/1.1 2000 OK\r\n\r\n", "invalid status line"},
        {chunkedHead + "zz\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {chunkedHead + "100000000\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectMalformed([&c] { parseResponse(c.text); }, c.reason);
    }
}

// A large body stays where it arrived: cut out of the message, de-chunked in place, and
// handed on by takeBody, never copied.
TEST(ResponseParsing, OwnedMessageLendsItsStorageToTheBody) {
    const std::string data(100000, 'x');
    const std::string sized = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + data;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n" +
                                data.substr(0, 5) + "\r\n1869b\r\n" + data.substr(5) +
                                "\r\n0\r\n\r\n";
    for (const std::string& text : {sized, chunked}) {
        std::string message = text;
        const char* storage = message.data();
        HttpResponse response = parseResponse(std::move(message));
        EXPECT_EQ(response.rawBody, data);
        EXPECT_EQ(response.rawBody.data(), storage);
        const std::string body = std::move(response).takeBody();
        EXPECT_EQ(body.data(), storage);
    }
}

TEST(ResponseParsing, HugeHeaderCount) {
    std::string text = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 100000; ++i) text += "X-" + std::to_string(i % 5000) + ": v\r\n";
    const HttpResponse response = parseResponse(text + "\r\nok");
    EXPECT_EQ(response.headers.size(), 100000u);
    EXPECT_EQ(response.headers.values("x-4999").size(), 20u);
    EXPECT_EQ(response.rawBody, "ok");
}

}  // namespace
}  // namespace zephrin
