#include <gtest/gtest.h>
#include <zephrin/codec.hpp>
#include <zephrin/content_decoding.hpp>

#include <stdexcept>

#include "compress_fixture.hpp"

namespace zephrin {
namespace {

using test_support::compressWithPython;
using test_support::haveCompressor;
using test_support::sampleJson;

// Every case compresses its input with Python's compressors, independent of the decoder.
class ContentDecoding : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveCompressor()) {
            GTEST_SKIP() << "python3 cannot be started to make the compressed fixtures";
        }
    }
};

HttpResponse encodedResponse(const char* encoding, std::string body) {
    return HttpResponse(200, "OK", {{"Content-Encoding", encoding}}, std::move(body));
}

TEST_F(ContentDecoding, GzipAndRawDeflateFromRealCompressors) {
    const std::string json = sampleJson(300'000);
    for (const char* format : {"gzip", "deflate", "gzip-two-members"}) {
        SCOPED_TRACE(format);
        const std::string compressed = compressWithPython(format, json);
        ASSERT_LT(compressed.size(), json.size() / 4);
        const HttpResponse response =
            encodedResponse(std::string_view(format) == "deflate" ? "deflate" : "gzip", compressed);
        EXPECT_TRUE(response.body() == json) << response.body().size() << " bytes";
        EXPECT_TRUE(response.decoded);
        EXPECT_EQ(response.rawBody, compressed);
    }
}

TEST_F(ContentDecoding, DecodedThroughTheParsedResponse) {
    const std::string compressed = compressWithPython("gzip", "{\"ok\":true}");
    std::string chunked;
    for (char byte : compressed) chunked += "1\r\n" + std::string(1, byte) + "\r\n";
    const HttpResponse response = parseResponse(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" +
        chunked + "0\r\n\r\n");
    EXPECT_EQ(response.rawBody, compressed);
    EXPECT_EQ(response.body(), "{\"ok\":true}");

    HttpResponse taken = response;
    EXPECT_EQ(std::move(taken).takeBody(), "{\"ok\":true}");
    EXPECT_TRUE(taken.rawBody.empty());
}

TEST_F(ContentDecoding, FirstNamedEncodingWins) {
    const std::string text = "hello hello hello";
    EXPECT_EQ(encodedResponse("gzip, deflate", compressWithPython("gzip", text)).body(), text);
    EXPECT_EQ(encodedResponse("deflate, gzip", compressWithPython("deflate", text)).body(), text);
}

TEST_F(ContentDecoding, UndecodableBodiesComeBackRaw) {
    const std::string text = sampleJson(50'000);
    const std::string gzip = compressWithPython("gzip", text);
    std::string corruptGzip = gzip;
    corruptGzip[gzip.size() / 2] ^= 0x55;
    std::string lyingTrailer = gzip;
    lyingTrailer[lyingTrailer.size() - 4] ^= 1;
    // A trailer announcing 4 GiB must not size the output buffer beyond the decoding bound.
    const std::string hugeTrailer = gzip.substr(0, gzip.size() - 4) + "\xff\xff\xff\xff";
    const struct {
        const char* name;
        const char* encoding;
        std::string body;
    } cases[] = {
        {"DeflateWithZlibHeader", "deflate", compressWithPython("zlib", text)},
        {"CorruptGzip", "gzip", corruptGzip},
        {"GzipSizeTrailerWrong", "gzip", lyingTrailer},
        {"GzipSizeTrailerClaimsFourGiB", "gzip", hugeTrailer},
        {"TruncatedGzip", "gzip", gzip.substr(0, gzip.size() - 9)},
        {"GzipLabelledDeflate", "deflate", gzip},
        {"NotCompressedAtAll", "gzip", "plain text"},
        {"SingleByte", "deflate", "\x03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = encodedResponse(c.encoding, c.body);
        EXPECT_TRUE(response.body() == c.body);
        EXPECT_TRUE(response.decoded);
    }
}

TEST_F(ContentDecoding, ExpansionBoundIsOneHundredTimesWithA64KiBFloor) {
    // Zeros compress about a thousandfold, so these cross the bound from both sides.
    const std::string small = std::string(65'536, '\0');
    const std::string smallGzip = compressWithPython("gzip", small);
    ASSERT_LT(smallGzip.size() * 100, small.size());
    EXPECT_TRUE(decodeGzip(smallGzip) == small);  // within the 65536-byte floor

    const std::string beyond = std::string(65'537, '\0');
    for (const char* format : {"gzip", "deflate"}) {
        SCOPED_TRACE(format);
        const std::string compressed = compressWithPython(format, beyond);
        ASSERT_LT(compressed.size() * 100, beyond.size());
        const HttpResponse response = encodedResponse(format, compressed);
        EXPECT_TRUE(response.body() == compressed);
    }
    try {
        decodeDeflate(compressWithPython("deflate", std::string(10'000'000, 'a')));
        ADD_FAILURE() << "a ten-megabyte bomb decoded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to decompress deflate data");
    }
    EXPECT_THROW(decodeGzip("garbage"), std::runtime_error);
}

TEST_F(ContentDecoding, EmptyBodyDecodesToEmpty) {
    EXPECT_EQ(decodeGzip(""), "");
    EXPECT_EQ(decodeDeflate(""), "");
    EXPECT_EQ(encodedResponse("gzip", "").body(), "");
    EXPECT_EQ(decodeGzip(compressWithPython("gzip", "")), "");
    EXPECT_EQ(decodeDeflate(compressWithPython("deflate", "")), "");
}

TEST_F(ContentDecoding, DecodedOnceAndCached) {
    HttpResponse response = encodedResponse("gzip", compressWithPython("gzip", "cached"));
    EXPECT_EQ(response.body(), "cached");
    response.rawBody = "changed";
    EXPECT_EQ(response.body(), "cached");
}

}  // namespace
}  // namespace zephrin
