#include <gtest/gtest.h>
#include <zephrin/codec.hpp>

#include <stdexcept>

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
        {"UpperCaseHexAndPrefix", "A\r\n0123456789\r\n0x2\r\nab\r\n0\r\n\r\n", "0123456789ab"},
        {"TrailersDropped", "2\r\nab\r\n0\r\nX-T: 1\r\n\r\n", "ab"},
        {"DataMayContainCrlf", "4\r\n\r\n\r\n\r\n0\r\n\r\n", "\r\n\r\n"},
        {"NoLastChunk", "2\r\nab\r\n", "ab"},
        {"TruncatedData", "2\r\nab\r\n6\r\ncde", "ab"},
        {"TruncatedSizeLine", "2\r\nab\r\n6", "ab"},
        {"CrlfAfterDataNotChecked", "2\r\nabXY3\r\ncde\r\n0\r\n\r\n", "abcde"},
        {"Empty", "", ""},
    };
}

class ChunkedDecoding : public ::testing::TestWithParam<ChunkedCase> {};

TEST_P(ChunkedDecoding, Whole) {
    EXPECT_EQ(decodeChunked(GetParam().body), GetParam().decoded);
}

// Every prefix of a well-formed body decodes, without error, to a prefix of the full result.
TEST_P(ChunkedDecoding, EveryPrefix) {
    const ChunkedCase& c = GetParam();
    for (std::size_t length = 0; length <= c.body.size(); ++length) {
        const std::string partial = decodeChunked(std::string_view(c.body).substr(0, length));
        ASSERT_TRUE(c.decoded.starts_with(partial)) << length << ": " << partial;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkedDecoding, ::testing::ValuesIn(chunkedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChunkedDecoding, BadSizesRaiseTheConversionErrors) {
    const struct {
        const char* body;
        bool outOfRange;
    } cases[] = {
        {"zz\r\nab\r\n0\r\n\r\n", false},
        {"\r\nab\r\n0\r\n\r\n", false},
        {";ext\r\nab\r\n0\r\n\r\n", false},
        {"-1\r\nab\r\n0\r\n\r\n", false},
        {"100000000\r\nab\r\n", true},
        {"ffffffffffffffffff\r\nab\r\n", true},
        {"2\r\nab\r\nxyz\r\ncd\r\n0\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        try {
            decodeChunked(c.body);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& error) {
            EXPECT_TRUE(c.outOfRange);
            EXPECT_STREQ(error.what(), "stoul");
        } catch (const std::invalid_argument& error) {
            EXPECT_FALSE(c.outOfRange);
            EXPECT_STREQ(error.what(), "stoul");
        }
    }
}

TEST(ChunkedDecoding, LargestThirtyTwoBitSizeWaitsForData) {
    EXPECT_EQ(decodeChunked("1\r\na\r\nffffffff\r\nabc"), "a");
}

}  // namespace
}  // namespace zephrin
