#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

#include "expect_malformed.hpp"

namespace zephrin {
namespace {

struct ChunkedCase {
    const char* name;
    std::string body;
    std::string decoded;
};

std::vector<ChunkedCase> chunkedCases() {
    return {
        {"OneChunk", "4\r\nWiki\r\n0\r\n\r\n", "Wiki"},
        {"SeveralChunksWithExtension", "4\r\nWiki\r\n5 ; ext=1\r\npedia\r\n0\r\n\r\n", "Wikipedia"},
        {"UpperCaseHexAndLeadingZeros", "A\r\n0123456789\r\n002\r\nab\r\n00\r\n\r\n",
         "0123456789ab"},
        {"TrailersDropped", "2\r\nab\r\n0\r\nX-T: 1\r\nY:\r\n\r\n", "ab"},
        {"DataMayContainCrlf", "4\r\n\r\n\r\n\r\n0\r\n\r\n", "\r\n\r\n"},
        {"OnlyTheLastChunk", "0\r\n\r\n", ""},
    };
}

std::string decodedSoFar(std::string_view body, const ChunkWalker& walker) {
    std::string text(body);
    decodeChunksInPlace(text, walker.chunks());
    return text;
}

class ChunkedDecoding : public ::testing::TestWithParam<ChunkedCase> {};

TEST_P(ChunkedDecoding, Whole) {
    EXPECT_EQ(decodeChunked(GetParam().body), GetParam().decoded);
}

// Every proper prefix of a well-formed body needs more, and the chunks found so far decode to
// a prefix of the full result; a walker resumed over the growing body finds the same chunks.
TEST_P(ChunkedDecoding, EveryPrefix) {
    const ChunkedCase& c = GetParam();
    ChunkWalker resumed;
    for (std::size_t length = 0; length < c.body.size(); ++length) {
        const std::string_view prefix = std::string_view(c.body).substr(0, length);
        ChunkWalker fresh;
        ASSERT_EQ(fresh.walk(prefix), ParseProgress::NeedMore) << length;
        ASSERT_EQ(resumed.walk(prefix), ParseProgress::NeedMore) << length;
        const std::string partial = decodedSoFar(prefix, fresh);
        ASSERT_TRUE(c.decoded.starts_with(partial)) << length << ": " << partial;
        ASSERT_EQ(decodedSoFar(prefix, resumed), partial) << length;
        EXPECT_THROW(decodeChunked(prefix), MalformedResponse) << length;
    }
    ASSERT_EQ(resumed.walk(c.body), ParseProgress::Done);
    EXPECT_EQ(resumed.end(), c.body.size());
    EXPECT_EQ(decodedSoFar(c.body, resumed), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkedDecoding, ::testing::ValuesIn(chunkedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkedDecoding, MalformedBodiesSayWhy) {
    const struct {
        const char* body;
        const char* reason;
    } cases[] = {
        {"zz\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {";ext\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"0x2\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {" 2\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"2 \r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"2;x=\"\\\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"2\r\nab\r\n0\r\nT\r\n\r\n", "field line without a colon"},
        {"-1\r\nab\r\n0\r\n\r\n", "invalid chunk size line"},
        {"100000000\r\nab\r\n", "invalid chunk size line"},
        {"ffffffffffffffffff\r\nab\r\n", "invalid chunk size line"},
        {"2\r\nab\r\nxyz\r\ncd\r\n0\r\n\r\n", "invalid chunk size line"},
        {"2\r\nabXY3\r\ncde\r\n0\r\n\r\n", "chunk data not followed by CRLF"},
        {"2\r\nab\n0\r\n\r\n", "chunk data not followed by CRLF"},
        {"", "incomplete chunked body"},
        {"2\r\nab\r\n6\r\ncde", "incomplete chunked body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        expectMalformed([&c] { decodeChunked(c.body); }, c.reason);
    }
}

TEST(ChunkedDecoding, LargestThirtyTwoBitSizeWaitsForData) {
    ChunkWalker walker;
    EXPECT_EQ(walker.walk("1\r\na\r\nffffffff\r\nabc"), ParseProgress::NeedMore);
    ASSERT_EQ(walker.chunks().size(), 1u);
    EXPECT_EQ(walker.chunks()[0].offset, 3u);
    EXPECT_EQ(walker.chunks()[0].length, 1u);
}

}  // namespace
}  // namespace zephrin
