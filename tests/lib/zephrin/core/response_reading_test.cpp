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

// Cases by rule: the status line, interim responses, field lines, Content-Length,
// Transfer-Encoding, chunk-size lines, chunk data and trailers.
std::vector<MalformedCase> malformedCases() {
    return {
        {"StatusLineVersion", "HTTP/1.2 200 OK\r\n\r\n", "invalid status line"},
        {"StatusLineCode", "HTTP/1.1 2o0 OK\r\nContent-Length: 0\r\n\r\n", "invalid status line"},
        {"StatusLineFourDigits", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n",
         "invalid status line"},
        {"StatusLineTwoCarriageReturnsBeforeAField", "HTTP/1.1 200 OK\r\r\nA: b\r\n\r\n",
         "invalid status line"},
        {"StatusLineEmpty", "\r\nHTTP/1.1 200 OK\r\n\r\n", "invalid status line"},
        {"StatusLineAfterInterimResponse", "HTTP/1.1 100 Continue\r\n\r\nHTTP/2 200 OK\r\n\r\n",
         "invalid status line"},
        {"FieldAfterInterimResponseBroken", "HTTP/1.1 103 Early Hints\r\nLink </a>\r\n\r\n",
         "field line without a colon"},
        {"FieldValueBareCarriageReturn", kOk + "Foo: 1\rBar: 2\r\nContent-Length: 0\r\n\r\n",
         "bare CR in a field"},
        {"FieldValueCarriageReturnBeforeLineEnd", kOk + "Foo: 1\r\r\nContent-Length: 0\r\n\r\n",
         "bare CR in a field"},
        {"FieldValueNul", kOk + std::string("Foo: a\0b\r\nContent-Length: 0\r\n\r\n", 32),
         "NUL in a field"},
        {"FieldNameWithSpace", kOk + "en-US Content-Type: text/html\r\n\r\n", "invalid field name"},
        {"FieldNameEmpty", kOk + ": no name\r\nContent-Length: 0\r\n\r\n", "invalid field name"},
        {"FieldNameControlCharacter", kOk + "X\x01Y: 1\r\n\r\n", "invalid field name"},
        {"FieldNameNonAscii", kOk + "Caf\xc3\xa9: 1\r\n\r\n", "invalid field name"},
        {"FieldLineWithoutColon", kOk + "bare line\r\nContent-Length: 0\r\n\r\n",
         "field line without a colon"},
        {"SpaceBeforeTheColon", kOk + "Content-Length : 2\r\n\r\nab",
         "whitespace before the colon of a field"},
        {"TabBeforeTheColon", kOk + "X-A\t: 1\r\n\r\n", "whitespace before the colon of a field"},
        {"WhitespaceRightAfterTheStatusLine",
         kOk + " Host: example.com\r\nContent-Length: 0\r\n\r\n",
         "whitespace before the first field"},
        {"FoldedLineWithBareCarriageReturn", kOk + "A: 1\r\n 2\r3\r\n\r\n", "bare CR in a field"},
        {"ContentLengthLetters", kOk + "Content-Length: ten\r\n\r\n0123456789",
         "invalid Content-Length"},
        {"ContentLengthDigitsThenLetters", kOk + "Content-Length: 3xyz\r\n\r\nabc",
         "invalid Content-Length"},
        {"ContentLengthPlusSign", kOk + "Content-Length: +3\r\n\r\nabc", "invalid Content-Length"},
        {"ContentLengthEmptyListElement", kOk + "Content-Length: 3,\r\n\r\nabc",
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
        {"ContentLengthListDiffering", kOk + "Content-Length: 3, 4\r\n\r\nabcd",
         "conflicting framing headers"},
        {"ContentLengthRepeatedWithLeadingZero",
         kOk + "Content-Length: 5\r\nContent-Length: 05\r\n\r\nabcde",
         "conflicting framing headers"},
        {"TransferEncodingChunkedTwice", kOk + "Transfer-Encoding: chunked, chunked\r\n\r\n",
         "invalid Transfer-Encoding"},
        {"TransferEncodingChunkedInTwoFields",
         kOk + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         "invalid Transfer-Encoding"},
        {"TransferEncodingEmpty", kOk + "Transfer-Encoding: \r\n\r\n", "invalid Transfer-Encoding"},
        {"TransferEncodingOnlyCommas", kOk + "Transfer-Encoding: , ,\r\n\r\n",
         "invalid Transfer-Encoding"},
        {"TransferEncodingNotAList", kOk + "Transfer-Encoding: gzip chunked\r\n\r\n",
         "invalid Transfer-Encoding"},
        {"TransferEncodingQuoted", kOk + "Transfer-Encoding: \"chunked\"\r\n\r\n",
         "invalid Transfer-Encoding"},
        {"TransferEncodingParameterWithoutValue",
         kOk + "Transfer-Encoding: gzip;level, chunked\r\n\r\n", "invalid Transfer-Encoding"},
        {"ChunkSizeNotHex", kChunked + "g\r\nabc\r\n0\r\n\r\n", "invalid chunk size line"},
        {"ChunkSizeTrailingSpaces", kChunked + "25  \r\n" + std::string(37, 'x') + "\r\n0\r\n\r\n",
         "invalid chunk size line"},
        {"ChunkSizeTrailingTab", kChunked + "2\t\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"ChunkSizeThenWords", kChunked + "2 erfrferferf\r\nab\r\n0\r\n\r\n",
         "invalid chunk size line"},
        {"ChunkSizeLeadingSpace", kChunked + " 2\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"ChunkSizeHexPrefix", kChunked + "0x2\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"ChunkExtensionWithoutName", kChunked + "2;\r\nab\r\n0\r\n\r\n",
         "invalid chunk size line"},
        {"ChunkExtensionSpaceThenNothing", kChunked + "2 ; \r\nab\r\n0\r\n\r\n",
         "invalid chunk size line"},
        {"ChunkExtensionUnbalancedQuote", kChunked + "2;a=\"b\r\nab\r\n0\r\n\r\n",
         "invalid chunk size line"},
        {"ChunkExtensionEmptyValue", kChunked + "2;a=\r\nab\r\n0\r\n\r\n",
         "invalid chunk size line"},
        {"ChunkExtensionNameWithSpace", kChunked + "2;a b\r\nab\r\n0\r\n\r\n",
         "invalid chunk size line"},
        {"LastChunkExtensionBroken", kChunked + "0;=x\r\n\r\n", "invalid chunk size line"},
        {"ChunkSizeOnlyExtension", kChunked + ";a=b\r\n0\r\n\r\n", "invalid chunk size line"},
        {"ChunkSizeBeyond32Bits", kChunked + "ffffffffff\r\n", "invalid chunk size line"},
        {"ChunkSizeSecondLineBad", kChunked + "1\r\na\r\n+\r\n", "invalid chunk size line"},
        {"ChunkDataTooLong", kChunked + "4\r\nWikiX\r\n0\r\n\r\n",
         "chunk data not followed by CRLF"},
        {"ChunkDataBareLineFeed", kChunked + "4\r\nWiki\n0\r\n\r\n",
         "chunk data not followed by CRLF"},
        {"TrailerWithoutColon", kChunked + "2\r\nab\r\n0\r\nbroken\r\n\r\n",
         "field line without a colon"},
        {"TrailerWithoutName", kChunked + "2\r\nab\r\n0\r\n: x\r\n\r\n", "invalid field name"},
        {"TrailerSpaceBeforeTheColon", kChunked + "2\r\nab\r\n0\r\nT : 1\r\n\r\n",
         "whitespace before the colon of a field"},
        {"TrailerBareLineFeed", kChunked + "2\r\nab\r\n0\r\nT: 1\nU: 2\r\n\r\n",
         "bare LF in a field"},
        {"TrailersBeginWithWhitespace", kChunked + "2\r\nab\r\n0\r\n T: 1\r\n\r\n",
         "whitespace before the first field"},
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

/// Where an accepted response ends: at the length its head gives, or where the peer closes.
enum class Ending { AtItsLength, AtClose };

struct GoodCase {
    const char* name;
    std::string text;
    std::int32_t status;
    HeaderFields fields;
    std::string body;
    Ending ending = Ending::AtItsLength;
    RequestMethod method = RequestMethod::GET;
    std::string version = "HTTP/1.1";
};

std::vector<GoodCase> goodCases() {
    constexpr Ending close = Ending::AtClose;
    constexpr Ending sized = Ending::AtItsLength;
    const std::string wiki = "4\r\nWiki\r\n0\r\n\r\n";
    return {
        {"StatusLineWhitespaceRuns",
         "HTTP/1.1   201 \t Made  It \r\nContent-Length: 0\r\n\r\n",
         201,
         {{"Content-Length", "0"}},
         ""},
        {"StatusLineWithoutReason", "HTTP/1.1 204\r\n\r\n", 204, {}, ""},
        {"StatusLineEmptyReason",
         "HTTP/1.1 200 \r\nContent-Length: 1\r\n\r\nx",
         200,
         {{"Content-Length", "1"}},
         "x"},
        {"StatusLineHttp10",
         "HTTP/1.0 200 OK\r\nServer: old\r\n\r\nuntil close",
         200,
         {{"Server", "old"}},
         "until close",
         close,
         RequestMethod::GET,
         "HTTP/1.0"},
        {"StatusLineAloneEndsWithTwoCarriageReturns",
         "HTTP/1.0 304 Same\r\r\n\r\n",
         304,
         {},
         "",
         sized,
         RequestMethod::GET,
         "HTTP/1.0"},
        {"InterimContinueReadPast",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         200,
         {{"Content-Length", "2"}},
         "ok"},
        {"InterimEarlyHintsReadPast",
         "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n" + kChunked + wiki,
         200,
         {{"Transfer-Encoding", "chunked"}},
         "Wiki"},
        {"SeveralInterimResponses",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nConnection: close\r\n\r\n"
         "HTTP/1.0 204 No Content\r\n\r\n",
         204,
         {},
         "",
         sized,
         RequestMethod::GET,
         "HTTP/1.0"},
        {"InterimBeforeAnswerToHead",
         "HTTP/1.1 100 Continue\r\n\r\n" + kOk + "Content-Length: 9\r\n\r\n",
         200,
         {{"Content-Length", "9"}},
         "",
         sized,
         RequestMethod::HEAD},
        {"SwitchingProtocolsIsTheAnswer",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n",
         101,
         {{"Upgrade", "x"}},
         ""},
        {"FieldsInArrivalOrderNamesAsReceived",
         kOk + "x-ODD: 1\r\nA: 2\r\nContent-Length: 0\r\n\r\n",
         200,
         {{"x-ODD", "1"}, {"A", "2"}, {"Content-Length", "0"}},
         ""},
        {"RepeatedFieldsKept",
         kOk + "Link: <a>; rel=next\r\nSet-Cookie: a=1\r\nLink: <b>\r\nset-cookie: b=2\r\n"
               "Content-Length: 0\r\n\r\n",
         200,
         {{"Link", "<a>; rel=next"},
          {"Set-Cookie", "a=1"},
          {"Link", "<b>"},
          {"set-cookie", "b=2"},
          {"Content-Length", "0"}},
         ""},
        {"ValuesWithoutSurroundingWhitespace",
         kOk + "A:  v a l \t\r\nEmpty:\r\nB:b:c\r\nContent-Length:\t2\t\r\n\r\nab",
         200,
         {{"A", "v a l"}, {"Empty", ""}, {"B", "b:c"}, {"Content-Length", "2"}},
         "ab"},
        {"EveryTokenCharacterInAName",
         kOk + "!#$%&'*+-.^_`|~09azAZ: v\r\nContent-Length: 0\r\n\r\n",
         200,
         {{"!#$%&'*+-.^_`|~09azAZ", "v"}, {"Content-Length", "0"}},
         ""},
        {"ControlCharactersOtherThanCrAndNulKept",
         kOk + "A: x\x01y\x7f\r\nContent-Length: 0\r\n\r\n",
         200,
         {{"A", "x\x01y\x7f"}, {"Content-Length", "0"}},
         ""},
        {"FoldedLinesReadWithSpaces",
         kOk + "A: 1\r\n  2 \r\n\t3\r\nB:\r\n folded\r\nContent-Length:\r\n 2\r\n\r\nab",
         200,
         {{"A", "1 2 3"}, {"B", "folded"}, {"Content-Length", "2"}},
         "ab"},
        {"BareLineFeeds",
         "HTTP/1.1 201 Created\nA: 1\nContent-Length: 4\r\n\r\nbody",
         201,
         {{"A", "1"}, {"Content-Length", "4"}},
         "body"},
        {"SameContentLengthTwice",
         kOk + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello",
         200,
         {{"Content-Length", "5"}, {"Content-Length", "5"}},
         "hello"},
        {"ContentLengthListOfOneValue",
         kOk + "Content-Length: 5, 5\r\n\r\nhello",
         200,
         {{"Content-Length", "5, 5"}},
         "hello"},
        {"NoContent",
         "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n",
         204,
         {{"Content-Length", "9"}},
         ""},
        {"HeadRequestWithBothFramings",
         kOk + "Content-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n",
         200,
         {{"Content-Length", "9"}, {"Transfer-Encoding", "chunked"}},
         "",
         sized,
         RequestMethod::HEAD},
        {"ChunkedWinsOverContentLength",
         kOk + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n" + wiki,
         200,
         {{"Content-Length", "4"}, {"Transfer-Encoding", "chunked"}},
         "Wiki"},
        {"ChunkedAsTheLastCoding",
         kOk + "Transfer-Encoding: gzip , Chunked\r\n\r\n" + wiki,
         200,
         {{"Transfer-Encoding", "gzip , Chunked"}},
         "Wiki"},
        {"CodingsListedOverTwoFields",
         kOk + "Transfer-Encoding: gzip;q=\"x\"\r\nTransfer-Encoding: ,chunked\r\n\r\n" + wiki,
         200,
         {{"Transfer-Encoding", "gzip;q=\"x\""}, {"Transfer-Encoding", ",chunked"}},
         "Wiki"},
        {"ChunkedChunkedIsAnotherCoding",
         kOk + "Transfer-Encoding: chunkedchunked\r\n\r\n" + wiki,
         200,
         {{"Transfer-Encoding", "chunkedchunked"}},
         wiki,
         close},
        {"XChunkedIsAnotherCoding",
         kOk + "Transfer-Encoding: xchunked\r\n\r\n" + wiki,
         200,
         {{"Transfer-Encoding", "xchunked"}},
         wiki,
         close},
        {"ChunkedNotLastReadsUntilClose",
         kOk + "Transfer-Encoding: chunked, deflate\r\n\r\n" + wiki,
         200,
         {{"Transfer-Encoding", "chunked, deflate"}},
         wiki,
         close},
        {"TransferEncodingOverridesContentLength",
         kOk + "Transfer-Encoding: identity\r\nContent-Length: 4\r\n\r\nabcdef",
         200,
         {{"Transfer-Encoding", "identity"}, {"Content-Length", "4"}},
         "abcdef",
         close},
        {"ChunkExtensionsWellFormed",
         kChunked + "4;a\r\nWiki\r\n5 ; b = c ;d=\"q \\\" ;x\"\r\npedia\r\n000;last=1\r\n\r\n",
         200,
         {{"Transfer-Encoding", "chunked"}},
         "Wikipedia"},
        {"ChunkSizeHexDigitsAnyCase",
         kChunked + "A\r\n0123456789\r\n0b\r\nabcdefghijk\r\n0\r\n\r\n",
         200,
         {{"Transfer-Encoding", "chunked"}},
         "0123456789abcdefghijk"},
        {"ChunkDataLooksLikeFraming",
         kChunked + "7\r\n0\r\n\r\n\r\n\r\n0\r\n\r\n",
         200,
         {{"Transfer-Encoding", "chunked"}},
         "0\r\n\r\n\r\n"},
        {"TrailersReadAndDropped",
         kChunked + "2\r\nab\r\n0\r\nT: 1\r\n  folded\r\nEmpty:\r\n\r\n",
         200,
         {{"Transfer-Encoding", "chunked"}},
         "ab"},
    };
}

class GoodResponses : public ::testing::TestWithParam<GoodCase> {};

// Every cut of a good response needs more bytes, never reads as malformed; the whole one is
// complete, and the response built from the scan's findings is the one parsed from the text:
// its status, version, fields in arrival order and body.
TEST_P(GoodResponses, NeedMoreAtEveryCutThenTheSameResponse) {
    const GoodCase& c = GetParam();
    const bool untilClose = c.ending == Ending::AtClose;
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
    ASSERT_EQ(scanResponse(c.text, c.method, untilClose, framing, state),
              ResponseCompleteness::Complete);
    ASSERT_EQ(framing.messageLength, c.text.size());
    // No final head here asks to close; an interim one that does is not the answer.
    EXPECT_EQ(framing.closeAfter, untilClose);
    const HttpResponse built = parseResponse(std::string(c.text), state);
    EXPECT_EQ(built.statusCode, c.status);
    EXPECT_EQ(built.version, c.version);
    EXPECT_EQ(built.headers, c.fields);
    EXPECT_EQ(built.rawBody, c.body);
    const HttpResponse parsed = parseResponse(c.text, c.method);
    EXPECT_EQ(parsed.statusCode, built.statusCode);
    EXPECT_EQ(parsed.statusMessage, built.statusMessage);
    EXPECT_EQ(parsed.version, built.version);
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
        "HTTP/1.1 201  Made It \r\nX-A:  1 \r\nX-B: a\r\n  b\r\n"
        "Connection: close\r\nContent-Length: 3\r\n\r\nabc";
    ResponseHeadParser parser;
    ASSERT_EQ(parser.parse(std::string_view(text).substr(0, 40), RequestMethod::GET),
              ParseProgress::NeedMore);
    ASSERT_EQ(parser.parse(text, RequestMethod::GET), ParseProgress::Done);
    const ResponseHead& head = parser.head();
    EXPECT_EQ(head.length, text.size() - 3);
    EXPECT_EQ(head.status, 201);
    EXPECT_EQ(head.reason.in(text), "Made It");
    ASSERT_EQ(head.fields.size(), 4u);
    EXPECT_EQ(head.fields[0].name.in(text), "X-A");
    EXPECT_EQ(head.fields[0].value.in(text), "1");
    EXPECT_FALSE(head.fields[0].folded);
    EXPECT_EQ(head.fields[1].value.in(text), "a\r\n  b");
    EXPECT_TRUE(head.fields[1].folded);
    EXPECT_EQ(fieldValueOf(head.fields[1], text), "a b");
    EXPECT_EQ(head.fields[2].name.in(text), "Connection");
    EXPECT_EQ(head.fields[3].value.in(text), "3");
    EXPECT_EQ(head.framing, BodyFraming::ContentLength);
    EXPECT_EQ(head.contentLength, 3u);
    EXPECT_TRUE(head.closeAfter);
}

// The head of the final response is the one read, wherever interim ones put it.
TEST(ResponseReading, HeadParserReadsPastInterimResponses) {
    const std::string interim = "HTTP/1.1 100 Continue\r\nX: 1\r\n\r\n";
    const std::string text = interim + "HTTP/1.0 200 OK\r\nY: 2\r\nContent-Length: 1\r\n\r\nz";
    ResponseHeadParser parser;
    ASSERT_EQ(parser.parse(interim, RequestMethod::GET), ParseProgress::NeedMore);
    ASSERT_EQ(parser.parse(text, RequestMethod::GET), ParseProgress::Done);
    const ResponseHead& head = parser.head();
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.minorVersion, '0');
    EXPECT_EQ(head.length, text.size() - 1);
    ASSERT_EQ(head.fields.size(), 2u);
    EXPECT_EQ(head.fields[0].name.in(text), "Y");
    EXPECT_EQ(head.contentLength, 1u);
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
