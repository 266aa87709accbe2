#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

#include <string>

namespace zephrin {
namespace {

struct CompletenessCase {
    const char* name;
    std::string buffer;
    bool complete;
    std::size_t messageLength = 0;
    bool closeAfter = false;
    RequestMethod method = RequestMethod::GET;
    bool peerClosed = false;
};

const std::string kOkHead = "HTTP/1.1 200 OK\r\n";
const std::string kChunkedHead = kOkHead + "Transfer-Encoding: chunked\r\n\r\n";
const std::string kChunkedBody = "4\r\nWiki\r\n0\r\n\r\n";

std::vector<CompletenessCase> completenessCases() {
    const std::string sized = kOkHead + "Content-Length: 5\r\n\r\nhello";
    const std::string noContent = "HTTP/1.1 204 No Content\r\n\r\n";
    const std::string chunked = kChunkedHead + kChunkedBody;
    const std::string notModified = "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n";
    const auto head = [](const std::string& fields) { return kOkHead + fields + "\r\n\r\n"; };
    const auto chunkedWith = [](const std::string& body) { return kChunkedHead + body; };
    return {
        {"ContentLengthExact", sized, true, sized.size()},
        {"ContentLengthLeavesPipelinedBytes", sized + "HTTP/1.1 200 OK\r\n", true, sized.size()},
        {"ContentLengthShort", sized.substr(0, sized.size() - 1), false},
        {"ContentLengthZero", head("Content-Length: 0"), true, head("Content-Length: 0").size()},
        {"ContentLengthDigitsUpToFirstNonDigit", head("Content-Length: 3xyz") + "abcdef", true,
         head("Content-Length: 3xyz").size() + 3},
        {"ContentLengthUnreadable", kOkHead + "Content-Length: abc\r\n\r\nabc", false},
        {"ContentLengthNegative", kOkHead + "Content-Length: -1\r\n\r\n" + std::string(64, 'x'),
         false},
        {"ContentLengthBeyond64Bits", kOkHead + "Content-Length: 99999999999999999999\r\n\r\nabc",
         false},
        {"ContentLengthMaxDoesNotWrap", kOkHead + "Content-Length: 18446744073709551615\r\n\r\nabc",
         false},
        {"RepeatedContentLengthTakesTheLast",
         head("Content-Length: 100\r\ncontent-length: 2") + "ab" + std::string(98, 'x'), true,
         head("Content-Length: 100\r\ncontent-length: 2").size() + 2},
        {"HeaderNamesAreTrimmedAndLowerCased", head(" CONTENT-length : 2") + "abc", true,
         head(" CONTENT-length : 2").size() + 2},
        {"NoContentEndsAtHead", noContent + "HTTP/1.1 200 OK\r\n", true, noContent.size()},
        {"NotModifiedEndsAtHead", notModified + "123456789", true, notModified.size()},
        {"InformationalEndsAtHead", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200", true, 25},
        {"HeadRequestEndsAtHead", head("Content-Length: 1000"), true,
         head("Content-Length: 1000").size(), false, RequestMethod::HEAD},
        {"UntilCloseWaitsForThePeer", kOkHead + "\r\nabc", false},
        {"UntilCloseTakesEverything", kOkHead + "\r\nabc", true, kOkHead.size() + 5, true,
         RequestMethod::GET, true},
        {"ConnectionCloseAnyCase", head("Connection: Close \r\nContent-Length: 1") + "x", true,
         head("Connection: Close \r\nContent-Length: 1").size() + 1, true},
        {"ConnectionCloseMustBeExact", head("Connection: close, te\r\nContent-Length: 1") + "x",
         true, head("Connection: close, te\r\nContent-Length: 1").size() + 1, false},
        {"TinyBuffer", "\r\n\r", false},
        {"NoHeadTerminator", kOkHead + "Content-Length: 0\r\n", false},
        {"GarbageStatusLineStillFramed", "garbage\r\nContent-Length: 1\r\n\r\nxy", true, 31},
        {"BareEmptyLineEndsHeaders", kOkHead + "X: 1\n\nContent-Length: 3\r\n\r\nabc", false},
        {"Chunked", chunked, true, chunked.size()},
        {"ChunkedLeavesPipelinedBytes", chunked + "HTTP/1.1", true, chunked.size()},
        {"ChunkedAmongOtherCodings", head("Transfer-Encoding: gzip, Chunked") + kChunkedBody, true,
         head("Transfer-Encoding: gzip, Chunked").size() + kChunkedBody.size()},
        {"ChunkExtensionIgnored", chunkedWith("4;name=value\r\nWiki\r\n0\r\n\r\n"), true,
         chunkedWith("4;name=value\r\nWiki\r\n0\r\n\r\n").size()},
        {"ChunkSizeWithHexPrefixAndSpaces", chunkedWith(" 0xA \r\n0123456789\r\n0\r\n\r\n"), true,
         chunkedWith(" 0xA \r\n0123456789\r\n0\r\n\r\n").size()},
        {"ChunkedTrailers", chunkedWith("4\r\nWiki\r\n0\r\nX-Sum: 1\r\n\r\n") + "HTTP", true,
         chunkedWith("4\r\nWiki\r\n0\r\nX-Sum: 1\r\n\r\n").size()},
        {"ChunkedWithoutLastChunk", kChunkedHead + "4\r\nWiki\r\n", false},
        {"ChunkDataShorterThanAnnounced", kChunkedHead + "a\r\nWiki\r\n0\r\n\r\n", false},
        {"ChunkDataNotFollowedByCrlf", kChunkedHead + "2\r\nWiki\r\n0\r\n\r\n", false},
        {"ChunkSizeNotHex", kChunkedHead + "zz\r\nWiki\r\n0\r\n\r\n", false},
        {"ChunkSizeEmpty", kChunkedHead + "\r\nWiki\r\n0\r\n\r\n", false},
        {"ChunkSizeNegative", kChunkedHead + "-1\r\nWiki\r\n0\r\n\r\n", false},
        {"ChunkSizeOverflow", kChunkedHead + "1ffffffffffffffff\r\nWiki\r\n0\r\n\r\n", false},
        {"ChunkSizeHugeDoesNotWrap", kChunkedHead + "ffffffffffffffff\r\nWiki\r\n0\r\n\r\n", false},
        {"ChunkedIgnoresPeerClose", kChunkedHead + "4\r\nWi", false, 0, false, RequestMethod::GET,
         true},
    };
}

class ResponseCompleteness : public ::testing::TestWithParam<CompletenessCase> {};

TEST_P(ResponseCompleteness, WholeBuffer) {
    const CompletenessCase& c = GetParam();
    ResponseFraming framing;
    ASSERT_EQ(isResponseComplete(c.buffer, c.method, c.peerClosed, framing), c.complete);
    if (c.complete) {
        EXPECT_EQ(framing.messageLength, c.messageLength);
        EXPECT_EQ(framing.closeAfter, c.closeAfter);
    }
}

// Feeds the buffer one byte at a time through one scan state, as the engine does on every
// arrival, and checks each answer against a fresh stateless scan of the same prefix.
TEST_P(ResponseCompleteness, ByteByByteWithScanState) {
    const CompletenessCase& c = GetParam();
    ResponseScanState state;
    for (std::size_t length = 1; length <= c.buffer.size(); ++length) {
        const std::string_view prefix(c.buffer.data(), length);
        const bool closed = c.peerClosed && length == c.buffer.size();
        ResponseFraming stateful;
        ResponseFraming fresh;
        const bool resumed = isResponseComplete(prefix, c.method, closed, stateful, state);
        ASSERT_EQ(resumed, isResponseComplete(prefix, c.method, closed, fresh)) << length;
        if (resumed) {
            ASSERT_EQ(stateful.messageLength, fresh.messageLength) << length;
            ASSERT_EQ(stateful.closeAfter, fresh.closeAfter) << length;
            ASSERT_LE(stateful.messageLength, length);
        }
        if (c.complete && !c.peerClosed) {
            ASSERT_EQ(resumed, length >= c.messageLength) << length;
        }
    }
    ResponseFraming framing;
    ASSERT_EQ(isResponseComplete(c.buffer, c.method, c.peerClosed, framing, state), c.complete);
    if (c.complete) {
        EXPECT_EQ(framing.messageLength, c.messageLength);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseCompleteness, ::testing::ValuesIn(completenessCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResponseScanState, ResetAfterCuttingServesTheNextResponse) {
    const std::string first = kOkHead + "Content-Length: 2\r\n\r\nab";
    const std::string second = kChunkedHead + kChunkedBody;
    std::string buffer = first + second.substr(0, 10);
    ResponseScanState state;
    ResponseFraming framing;
    ASSERT_TRUE(isResponseComplete(buffer, RequestMethod::GET, false, framing, state));
    buffer.erase(0, framing.messageLength);
    state.reset();
    EXPECT_FALSE(isResponseComplete(buffer, RequestMethod::GET, false, framing, state));
    buffer += second.substr(10);
    ASSERT_TRUE(isResponseComplete(buffer, RequestMethod::GET, false, framing, state));
    EXPECT_EQ(framing.messageLength, second.size());
}

TEST(ResponseScanState, ShorterBufferStartsOver) {
    ResponseScanState state;
    ResponseFraming framing;
    const std::string partial = kChunkedHead + "4\r\nWi";
    EXPECT_FALSE(isResponseComplete(partial, RequestMethod::GET, false, framing, state));
    const std::string other = "HTTP/1.1 204 No Content\r\n\r\n";
    ASSERT_TRUE(isResponseComplete(other, RequestMethod::GET, false, framing, state));
    EXPECT_EQ(framing.messageLength, other.size());
}

TEST(ResponseScanState, ManyChunksInLargeArrivals) {
    std::string body;
    std::string expectedBody;
    for (int i = 0; i < 2000; ++i) {
        const std::string data(static_cast<std::size_t>(1 + i % 300),
                               static_cast<char>('a' + i % 26));
        char size[16];
        std::snprintf(size, sizeof size, "%zx", data.size());
        body += std::string(size) + "\r\n" + data + "\r\n";
        expectedBody += data;
    }
    const std::string message = kChunkedHead + body + "0\r\n\r\n";
    ResponseScanState state;
    ResponseFraming framing;
    std::size_t fed = 0;
    bool complete = false;
    while (!complete && fed < message.size()) {
        fed = std::min(message.size(), fed + 997);
        complete = isResponseComplete(std::string_view(message).substr(0, fed), RequestMethod::GET,
                                      false, framing, state);
    }
    ASSERT_TRUE(complete);
    EXPECT_EQ(framing.messageLength, message.size());
    EXPECT_EQ(parseResponse(message).rawBody, expectedBody);
}

}  // namespace
}  // namespace zephrin
