// The head parser and chunk walker as the scan and the response builder share them: the same
// reason for a malformed response whichever reads it, need-more at every cut of a good one, and
// a body decoded from the boundaries the scan found.
#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

#include "expect_malformed.hpp"

#include <string>

namespace zephrin {
namespace {

const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";

struct MalformedCase {
    const char* name;
    std::string text;
    const char* reason;
};

std::vector<MalformedCase> malformedCases() {
    return {
        {"StatusLineVersion", "HTTP/1.2 200 OK\r\n\r\n", "invalid status line"},
        {"StatusLineCode", "HTTP/1.1 2o0 OK\r\nContent-Length: 0\r\n\r\n", "invalid status line"},
        {"StatusLineTwoCarriageReturnsBeforeAField", "HTTP/1.1 200 OK\r\r\nA: b\r\n\r\n",
         "invalid status line"},
        {"StatusLineEmpty", "\r\nHTTP/1.1 200 OK\r\n\r\n", "invalid status line"},
        {"ContentLengthLetters", kOk + "Content-Length: ten\r\n\r\n0123456789",
         "invalid Content-Length"},
        {"ContentLengthEmpty", kOk + "Content-Length:\r\n\r\n", "invalid Content-Length"},
        {"ContentLengthNegative", kOk + "Content-Length: -5\r\n\r\nabcde",
         "invalid Content-Length"},
        {"ContentLengthTwoToThe63", kOk + "Content-Length: 9223372036854775808\r\n\r\nab",
         "invalid Content-Length"},
        {"ContentLengthLargest64Bits", kOk + "Content-Length: 18446744073709551615\r\n\r\n",
         "invalid Content-Length"},
        {"ContentLengthBeyond64Bits", kOk + "Content-Length: 18446744073709551616\r\n\r\n",
         "invalid Content-Length"},
        {"ContentLengthRepeatedDiffering",
         kOk + "Content-Length: 5\r\nX: y\r\ncontent-length: 6\r\n\r\nabcdef",
         "conflicting framing headers"},
        {"ContentLengthRepeatedWithLeadingZero",
         kOk + "Content-Length: 5\r\nContent-Length: 05\r\n\r\nabcde",
         "conflicting framing headers"},
        {"ChunkSizeNotHex", kChunked + "g\r\nabc\r\n0\r\n\r\n", "invalid chunk size line"},
        {"ChunkSizeOnlyExtension", kChunked + ";a=b\r\n0\r\n\r\n", "invalid chunk size line"},
        {"ChunkSizeBeyond32Bits", kChunked + "ffffffffff\r\n", "invalid chunk size line"},
        {"ChunkSizeSecondLineBad", kChunked + "1\r\na\r\n+\r\n", "invalid chunk size line"},
        {"ChunkDataTooLong", kChunked + "4\r\nWikiX\r\n0\r\n\r\n",
         "chunk data not followed by CRLF"},
        {"ChunkDataBareLineFeed", kChunked + "4\r\nWiki\n0\r\n\r\n",
         "chunk data not followed by CRLF"},
    };
}

class MalformedResponses : public ::testing::TestWithParam<MalformedCase> {};

// Fed a byte at a time, the scan turns malformed once and stays so with one reason, which is
// the whole buffer's; parsing the text on its own fails with the same reason.
TEST_P(MalformedResponses, OneReasonWhoeverReads) {
    const MalformedCase& c = GetParam();
    ResponseScanState state;
    const char* firstReason = nullptr;
    for (std::size_t length = 1; length <= c.text.size(); ++length) {
        ResponseFraming framing;
        const auto answer = scanResponse(std::string_view(c.text).substr(0, length),
                                         RequestMethod::GET, false, framing, state);
        if (firstReason != nullptr) {
            ASSERT_EQ(answer, ResponseCompleteness::Malformed) << length;
            ASSERT_STREQ(framing.malformation->what(), firstReason) << length;
        } else if (answer == ResponseCompleteness::Malformed) {
            firstReason = framing.malformation->what();
        } else {
            ASSERT_EQ(answer, ResponseCompleteness::Incomplete) << length;
        }
    }
    ASSERT_NE(firstReason, nullptr);
    EXPECT_STREQ(firstReason, c.reason);
    EXPECT_EQ(state.declaredMessageLength(), 0u);
    expectMalformed([&c] { parseResponse(c.text); }, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedResponses, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct GoodCase {
    const char* name;
    std::string text;
    std::int32_t status;
    std::string body;
    RequestMethod method = RequestMethod::GET;
};

std::vector<GoodCase> goodCases() {
    return {
        {"Sized", kOk + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
        {"ChunkedWithTrailers",
         kChunked + "4\r\nWiki\r\n5;x=1\r\npedia\r\n0\r\nT: 1\r\nU: 2\r\n\r\n", 200, "Wikipedia"},
        {"ChunkDataLooksLikeFraming", kChunked + "7\r\n0\r\n\r\n\r\n\r\n0\r\n\r\n", 200,
         "0\r\n\r\n\r\n"},
        {"NoContent", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", 204, ""},
        {"HeadRequestWithBothFramings",
         kOk + "Content-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n", 200, "",
         RequestMethod::HEAD},
        {"StatusLineAloneEndsWithTwoCarriageReturns", "HTTP/1.0 304 Same\r\r\n\r\n", 304, ""},
        {"ChunkedWinsOverContentLength",
         kOk + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n", 200,
         "Wiki"},
        {"ContentLengthBesideAnotherCoding",
         kOk + "Transfer-Encoding: identity\r\nContent-Length: 4\r\n\r\nabcd", 200, "abcd"},
        {"TrailerLinesOfAnyShape", kChunked + "2\r\nab\r\n0\r\nbroken\r\n: x\r\n\r\n", 200, "ab"},
    };
}

class GoodResponses : public ::testing::TestWithParam<GoodCase> {};

// Every cut of a good response needs more bytes, never reads as malformed; the whole one is
// complete, and the response built from the scan's findings is the one parsed from the text.
TEST_P(GoodResponses, NeedMoreAtEveryCutThenTheSameResponse) {
    const GoodCase& c = GetParam();
    ResponseScanState state;
    ResponseFraming framing;
    for (std::size_t length = 0; length < c.text.size(); ++length) {
        const std::string_view prefix = std::string_view(c.text).substr(0, length);
        ASSERT_EQ(scanResponse(prefix, c.method, false, framing, state),
                  ResponseCompleteness::Incomplete)
            << length;
        ASSERT_EQ(scanResponse(prefix, c.method, false, framing), ResponseCompleteness::Incomplete)
            << length;
    }
    ASSERT_EQ(scanResponse(c.text, c.method, false, framing, state),
              ResponseCompleteness::Complete);
    ASSERT_EQ(framing.messageLength, c.text.size());
    const HttpResponse built = parseResponse(std::string(c.text), state);
    EXPECT_EQ(built.statusCode, c.status);
    EXPECT_EQ(built.rawBody, c.body);
    const HttpResponse parsed = parseResponse(c.text, c.method);
    EXPECT_EQ(parsed.statusCode, built.statusCode);
    EXPECT_EQ(parsed.statusMessage, built.statusMessage);
    EXPECT_EQ(parsed.headers, built.headers);
    EXPECT_EQ(parsed.rawBody, built.rawBody);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodResponses, ::testing::ValuesIn(goodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The scan's chunk boundaries and a walk over the body alone find the same data.
TEST(ResponseReading, ScanAndDecodeAgreeOnChunks) {
    std::string body;
    std::string data;
    for (int i = 1; i < 40; ++i) {
        const std::string chunk(static_cast<std::size_t>(i * 7), static_cast<char>('a' + i % 26));
        char size[16];
        std::snprintf(size, sizeof size, "%x", i * 7);
        body += std::string(size) + (i % 3 ? "\r\n" : ";ext\r\n") + chunk + "\r\n";
        data += chunk;
    }
    body += "0\r\n\r\n";
    const std::string message = kChunked + body;
    ResponseScanState state;
    ResponseFraming framing;
    for (std::size_t fed = 0; fed < message.size(); fed += 61) {
        ASSERT_EQ(scanResponse(std::string_view(message).substr(0, fed), RequestMethod::GET, false,
                               framing, state),
                  ResponseCompleteness::Incomplete);
    }
    ASSERT_TRUE(isResponseComplete(message, RequestMethod::GET, false, framing, state));
    EXPECT_EQ(decodeChunked(body), data);
    EXPECT_EQ(parseResponse(std::string(message), state).rawBody, data);
}

// Boundaries cost 16 bytes a chunk: for a body of tiny chunks the list is given up rather than
// outgrow the body, and the body is decoded by walking it again; larger chunks keep the list.
TEST(ResponseReading, TinyChunksAreNotListedButStillDecoded) {
    for (const std::size_t chunkSize : {std::size_t{1}, std::size_t{100}}) {
        SCOPED_TRACE(chunkSize);
        std::string body;
        std::string data;
        for (int i = 0; i < 3000; ++i) {
            const std::string chunk(chunkSize, static_cast<char>('a' + i % 26));
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", chunkSize);
            body += size + chunk + "\r\n";
            data += chunk;
        }
        body += "0\r\n\r\n";
        ChunkWalker walker;
        ASSERT_EQ(walker.walk(body), ParseProgress::Done);
        EXPECT_EQ(walker.keptEveryChunk(), chunkSize == 100);
        EXPECT_EQ(walker.chunks().size(), chunkSize == 100 ? 3000u : 0u);

        ResponseScanState state;
        ResponseFraming framing;
        const std::string message = kChunked + body;
        ASSERT_TRUE(isResponseComplete(message, RequestMethod::GET, false, framing, state));
        EXPECT_EQ(parseResponse(std::string(message), state).rawBody, data);
        EXPECT_EQ(decodeChunked(body), data);
    }
}

TEST(ResponseReading, HeadParserKeepsSpansOfWhatItRead) {
    const std::string text =
        "HTTP/1.1 201  Made It \r\nX-A:  1 \r\nbare line\r\n"
        "Connection: close\r\nContent-Length: 3\r\n\r\nabc";
    ResponseHeadParser parser;
    ASSERT_EQ(parser.parse(std::string_view(text).substr(0, 40), RequestMethod::GET),
              ParseProgress::NeedMore);
    ASSERT_EQ(parser.parse(text, RequestMethod::GET), ParseProgress::Done);
    const ResponseHead& head = parser.head();
    EXPECT_EQ(head.length, text.size() - 3);
    EXPECT_EQ(head.status, 201);
    EXPECT_EQ(head.reason.in(text), "Made It");
    ASSERT_EQ(head.fields.size(), 3u);
    EXPECT_EQ(head.fields[0].name.in(text), "X-A");
    EXPECT_EQ(head.fields[0].value.in(text), "1");
    EXPECT_EQ(head.fields[1].name.in(text), "Connection");
    EXPECT_EQ(head.fields[2].value.in(text), "3");
    EXPECT_EQ(head.framing, BodyFraming::ContentLength);
    EXPECT_EQ(head.contentLength, 3u);
    EXPECT_TRUE(head.closeAfter);
}

// A length far beyond what arrives costs nothing before its bytes come: the scan only reports
// it, for the engine to reserve up to its own cap.
TEST(ResponseReading, DeclaredLengthIsReportedNotReserved) {
    const std::string head = kOk + "Content-Length: 1099511627776\r\n\r\n";
    ResponseScanState state;
    ResponseFraming framing;
    ASSERT_EQ(scanResponse(head + "abc", RequestMethod::GET, false, framing, state),
              ResponseCompleteness::Incomplete);
    EXPECT_EQ(state.declaredMessageLength(), head.size() + 1099511627776u);
    EXPECT_EQ(scanResponse(head + "abc", RequestMethod::GET, true, framing, state),
              ResponseCompleteness::Incomplete);
}

}  // namespace
}  // namespace zephrin
