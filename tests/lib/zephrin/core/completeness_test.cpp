#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

#include <string>

namespace zephrin {
namespace {

constexpr auto kIncomplete = ResponseCompleteness::Incomplete;
constexpr auto kComplete = ResponseCompleteness::Complete;
constexpr auto kMalformed = ResponseCompleteness::Malformed;

struct CompletenessCase {
    const char* name;
    std::string buffer;
    ResponseCompleteness want;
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
        {"ContentLengthExact", sized, kComplete, sized.size()},
        {"ContentLengthLeavesPipelinedBytes", sized + "HTTP/1.1 200 OK\r\n", kComplete,
         sized.size()},
        {"ContentLengthShort", sized.substr(0, sized.size() - 1), kIncomplete},
        {"ContentLengthZero", head("Content-Length: 0"), kComplete,
         head("Content-Length: 0").size()},
        {"ContentLengthDigitsThenLetters", head("Content-Length: 3xyz") + "abcdef", kMalformed},
        {"ContentLengthWithTabsAround", head("Content-Length:\t3\t") + "abcdef", kComplete,
         head("Content-Length:\t3\t").size() + 3},
        {"ContentLengthUnreadable", kOkHead + "Content-Length: abc\r\n\r\nabc", kMalformed},
        {"ContentLengthNegative", kOkHead + "Content-Length: -1\r\n\r\n" + std::string(64, 'x'),
         kMalformed},
        {"ContentLengthBeyond64Bits", kOkHead + "Content-Length: 99999999999999999999\r\n\r\nabc",
         kMalformed},
        {"ContentLengthMaxDoesNotWrap", kOkHead + "Content-Length: 18446744073709551615\r\n\r\nabc",
         kMalformed},
        // Differing lengths could frame the message one way and parse it another.
        {"RepeatedContentLengthDiffering",
         head("Content-Length: 100\r\ncontent-length: 2") + "ab" + std::string(98, 'x'),
         kMalformed},
        {"RepeatedContentLengthAgreeing", head("Content-Length: 2\r\ncontent-length: 2") + "abc",
         kComplete, head("Content-Length: 2\r\ncontent-length: 2").size() + 2},
        // Repeated, Transfer-Encoding is one list: chunked is not its last coding here.
        {"RepeatedTransferEncodingIsOneList",
         head("Transfer-Encoding: chunked\r\ntransfer-encoding: gzip") + kChunkedBody, kIncomplete},
        {"HeaderNamesIgnoreCase", head("CONTENT-length: 2") + "abc", kComplete,
         head("CONTENT-length: 2").size() + 2},
        {"SpaceBeforeTheColonOfAFramingField", head("X: 1\r\nContent-Length : 2") + "abc",
         kMalformed},
        {"NoContentEndsAtHead", noContent + "HTTP/1.1 200 OK\r\n", kComplete, noContent.size()},
        {"NotModifiedEndsAtHead", notModified + "123456789", kComplete, notModified.size()},
        {"InterimResponseIsNotTheAnswer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200", kIncomplete},
        {"InterimResponseThenTheAnswer",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\nHTTP", kComplete, 52},
        {"SwitchingProtocolsEndsAtHead", "HTTP/1.1 101 Switching\r\n\r\nxyz", kComplete, 26},
        {"HeadRequestEndsAtHead", head("Content-Length: 1000"), kComplete,
         head("Content-Length: 1000").size(), false, RequestMethod::HEAD},
        {"UntilCloseWaitsForThePeer", kOkHead + "\r\nabc", kIncomplete},
        {"UntilCloseTakesEverything", kOkHead + "\r\nabc", kComplete, kOkHead.size() + 5, true,
         RequestMethod::GET, true},
        {"ConnectionCloseAnyCase", head("Connection: Close \r\nContent-Length: 1") + "x", kComplete,
         head("Connection: Close \r\nContent-Length: 1").size() + 1, true},
        {"ConnectionCloseMustBeExact", head("Connection: close, te\r\nContent-Length: 1") + "x",
         kComplete, head("Connection: close, te\r\nContent-Length: 1").size() + 1, false},
        {"TinyBuffer", "HTT", kIncomplete},
        {"LeadingEmptyLine", "\r\n\r", kMalformed},
        {"NoHeadTerminator", kOkHead + "Content-Length: 0\r\n", kIncomplete},
        {"GarbageStatusLine", "garbage\r\nContent-Length: 1\r\n\r\nxy", kMalformed},
        {"BareEmptyLineEndsHeaders", kOkHead + "X: 1\n\nContent-Length: 3\r\n\r\nabc", kIncomplete},
        {"Chunked", chunked, kComplete, chunked.size()},
        {"ChunkedLeavesPipelinedBytes", chunked + "HTTP/1.1", kComplete, chunked.size()},
        {"ChunkedAmongOtherCodings", head("Transfer-Encoding: gzip, Chunked") + kChunkedBody,
         kComplete, head("Transfer-Encoding: gzip, Chunked").size() + kChunkedBody.size()},
        {"ChunkExtensionIgnored", chunkedWith("4;name=value\r\nWiki\r\n0\r\n\r\n"), kComplete,
         chunkedWith("4;name=value\r\nWiki\r\n0\r\n\r\n").size()},
        {"ChunkSizeWithHexPrefixAndSpaces", chunkedWith(" 0xA \r\n0123456789\r\n0\r\n\r\n"),
         kMalformed},
        {"ChunkedTrailers", chunkedWith("4\r\nWiki\r\n0\r\nX-Sum: 1\r\n\r\n") + "HTTP", kComplete,
         chunkedWith("4\r\nWiki\r\n0\r\nX-Sum: 1\r\n\r\n").size()},
        {"ChunkedWithoutLastChunk", kChunkedHead + "4\r\nWiki\r\n", kIncomplete},
        {"ChunkDataShorterThanAnnounced", kChunkedHead + "a\r\nWiki\r\n0\r\n\r\n", kIncomplete},
        {"ChunkDataNotFollowedByCrlf", kChunkedHead + "2\r\nWiki\r\n0\r\n\r\n", kMalformed},
        {"ChunkSizeNotHex", kChunkedHead + "zz\r\nWiki\r\n0\r\n\r\n", kMalformed},
        {"ChunkSizeEmpty", kChunkedHead + "\r\nWiki\r\n0\r\n\r\n", kMalformed},
        {"ChunkSizeNegative", kChunkedHead + "-1\r\nWiki\r\n0\r\n\r\n", kMalformed},
        {"ChunkSizeOverflow", kChunkedHead + "1ffffffffffffffff\r\nWiki\r\n0\r\n\r\n", kMalformed},
        {"ChunkSizeHugeDoesNotWrap", kChunkedHead + "ffffffffffffffff\r\nWiki\r\n0\r\n\r\n",
         kMalformed},
        {"ChunkedIgnoresPeerClose", kChunkedHead + "4\r\nWi", kIncomplete, 0, false,
         RequestMethod::GET, true},
        {"StatusLineNotHttp", std::string("\0\1garbage\r\n\r\nmore", 17), kMalformed},
        {"StatusLineOtherVersion", "HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n", kMalformed},
        {"StatusLineNoSpaceAfterVersion", "HTTP/1.1200 OK\r\n\r\n", kMalformed},
        {"StatusLineCodeNotDigits", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n", kMalformed},
        {"StatusLineBareCarriageReturn", "HTTP/1.1 200 O\rK\r\nContent-Length: 0\r\n\r\n",
         kMalformed},
        {"StatusLineWithoutReason", "HTTP/1.0 200\r\nContent-Length: 0\r\n\r\n", kComplete, 35},
        {"StatusLineEndingTheHeadKeepsOneCarriageReturn", "HTTP/1.1 200 OK\r\r\n\r\nabc", kComplete,
         23, true, RequestMethod::GET, true},
        {"ChunkSizeBeyond32Bits", kChunkedHead + "100000000\r\nWiki\r\n0\r\n\r\n", kMalformed},
        {"MalformedEvenWhenThePeerClosed", kChunkedHead + "zz\r\n", kMalformed, 0, false,
         RequestMethod::GET, true},
    };
}

class ResponseCompleteness : public ::testing::TestWithParam<CompletenessCase> {};

TEST_P(ResponseCompleteness, WholeBuffer) {
    const CompletenessCase& c = GetParam();
    ResponseFraming framing;
    ASSERT_EQ(scanResponse(c.buffer, c.method, c.peerClosed, framing), c.want);
    EXPECT_EQ(framing.malformation.has_value(), c.want == kMalformed);
    if (c.want == kComplete) {
        EXPECT_EQ(framing.messageLength, c.messageLength);
        EXPECT_EQ(framing.closeAfter, c.closeAfter);
    }
    EXPECT_EQ(isResponseComplete(c.buffer, c.method, c.peerClosed, framing), c.want == kComplete);
}

// Feeds the buffer one byte at a time through one scan state, as the engine does on every
// arrival, and checks each answer against a fresh stateless scan of the same prefix. Malformed
// is final: once a prefix is malformed, every longer one is too.
TEST_P(ResponseCompleteness, ByteByByteWithScanState) {
    const CompletenessCase& c = GetParam();
    ResponseScanState state;
    bool malformedBefore = false;
    for (std::size_t length = 1; length <= c.buffer.size(); ++length) {
        const std::string_view prefix(c.buffer.data(), length);
        const bool closed = c.peerClosed && length == c.buffer.size();
        ResponseFraming stateful;
        ResponseFraming fresh;
        const auto resumed = scanResponse(prefix, c.method, closed, stateful, state);
        ASSERT_EQ(resumed, scanResponse(prefix, c.method, closed, fresh)) << length;
        ASSERT_EQ(stateful.malformation.has_value(), fresh.malformation.has_value()) << length;
        if (fresh.malformation) {
            ASSERT_STREQ(stateful.malformation->what(), fresh.malformation->what()) << length;
        }
        if (resumed == kComplete) {
            ASSERT_EQ(stateful.messageLength, fresh.messageLength) << length;
            ASSERT_EQ(stateful.closeAfter, fresh.closeAfter) << length;
            ASSERT_LE(stateful.messageLength, length);
        }
        if (malformedBefore) {
            ASSERT_EQ(resumed, kMalformed) << length;
        }
        malformedBefore = resumed == kMalformed;
        if (c.want != kMalformed) {
            ASSERT_NE(resumed, kMalformed) << length;
        }
        if (c.want == kComplete && !c.peerClosed) {
            ASSERT_EQ(resumed == kComplete, length >= c.messageLength) << length;
        }
    }
    ResponseFraming framing;
    ASSERT_EQ(scanResponse(c.buffer, c.method, c.peerClosed, framing, state), c.want);
    if (c.want == kComplete) {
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
