/*
 * Checks how the state, code verifier and code challenge of a browser login are made.
 * generateBrowserLoginSecrets calls a RandomFill twice, for the state and the verifier, and
 * derives the challenge from the verifier. Passing in a fill with known bytes makes the result
 * predictable, and a fill that returns false must end in an error.
 */
#include "application/browser_login_secrets.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace velmora::velm::application {
namespace {

// RFC 7636 appendix B: these 32 octets give the verifier and challenge below.
constexpr std::array<unsigned char, 32> kRfcOctets = {
    116, 24,  223, 180, 151, 153, 224, 37,  79, 250, 96, 125, 216, 173, 187, 186,
    22,  212, 37,  77,  105, 214, 191, 240, 91, 88,  5,  88,  83,  132, 141, 121};

bool isUrlSafe(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

TEST(EncodeBase64Url, EncodesFullAndPartialGroupsWithoutPadding) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // Three bytes give four characters; one left over gives two and two left over give three, so
    // "foob" is "Zm9v" plus "Yg". The last two inputs reach the values 62 and 63, where this
    // alphabet has "-" and "_" instead of "+" and "/".
    const Case cases[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"\xfb\xff", "-_8"},
        {"\xff\xfe\xfd", "__79"},
    };
    for (const auto& c : cases) {
        const auto* data = reinterpret_cast<const unsigned char*>(c.input.data());
        EXPECT_EQ(encodeBase64Url({data, c.input.size()}), c.expected) << c.input;
    }
}

TEST(BrowserLoginSecrets, MatchesTheProofKeyReferenceVector) {
    // Both draws get the same octets, so the test doesn't depend on which of them becomes the
    // verifier.
    const RandomFill fill = [](std::span<unsigned char> buffer) {
        std::copy(kRfcOctets.begin(), kRfcOctets.end(), buffer.begin());
        return true;
    };
    const BrowserLoginSecrets secrets = generateBrowserLoginSecrets(fill);
    EXPECT_EQ(secrets.codeVerifier, "dBytkGrV7XUM-uB69V58vsaQZE0r9z_pB2iCFRQUiHi");
    EXPECT_EQ(secrets.codeChallenge, "E9Dlbnza8EzjCtJRZAbgKCjarC2e1XVKdfIRUkwn-bV");
}

TEST(BrowserLoginSecrets, DrawsFreshUrlSafeValuesEachTime) {
    const BrowserLoginSecrets first = generateBrowserLoginSecrets();
    const BrowserLoginSecrets second = generateBrowserLoginSecrets();
    for (const std::string* value : {&first.state, &first.codeVerifier, &first.codeChallenge}) {
        // 32 bytes are 256 bits; at 6 bits a character that is 42.67, rounded up to 43. The
        // challenge has the same length because a SHA-256 digest is 32 bytes too.
        EXPECT_EQ(value->size(), 43U);
        EXPECT_TRUE(isUrlSafe(*value));
    }
    EXPECT_NE(first.state, first.codeVerifier);
    EXPECT_NE(first.state, second.state);
    EXPECT_NE(first.codeVerifier, second.codeVerifier);
    EXPECT_EQ(first.codeChallenge, deriveCodeChallenge(first.codeVerifier));
}

TEST(BrowserLoginSecrets, ClearsTheBufferBeforeEachDraw) {
    int draws = 0;
    const RandomFill fill = [&draws](std::span<unsigned char> buffer) {
        // The second draw sees what the first left behind unless the buffer was cleared.
        EXPECT_TRUE(
            std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == 0; }));
        // Fills with 1, then 2. The bytes must not be zero, or leftovers from the first draw would
        // look like a cleared buffer.
        std::fill(buffer.begin(), buffer.end(), static_cast<unsigned char>(++draws));
        return true;
    };
    generateBrowserLoginSecrets(fill);
    EXPECT_EQ(draws, 2);
}

TEST(BrowserLoginSecrets, FailsWhenEitherDrawFails) {
    for (int failingDraw : {1, 2}) {
        int draws = 0;
        // With failingDraw 1 the first call returns false; with 2 the first succeeds and the
        // second fails. Both must raise the same error, so no half-filled set of secrets is
        // returned.
        const RandomFill fill = [&](std::span<unsigned char>) { return ++draws != failingDraw; };
        try {
            generateBrowserLoginSecrets(fill);
            ADD_FAILURE() << "draw " << failingDraw << " failed without an error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "cannot generate Velm browser login secrets");
        }
    }
}

}  // namespace
}  // namespace velmora::velm::application
