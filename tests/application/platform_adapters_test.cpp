#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "cli/browser_opener.hpp"
#include "cli/password_reader.hpp"
#include "cli/sleeper.hpp"

namespace velmora::velm::platform {
namespace {

TEST(CollectHiddenKeys, AppliesEraseAndIgnoresControlKeys) {
    struct Case {
        std::string keys;
        std::string expected;
    };
    const Case cases[] = {
        {"secret\r", "secret"},
        {"secret\n", "secret"},
        {"ab\x7f"
         "c\r",
         "ac"},
        {"ab\bc\n", "ac"},
        {"\x7f\x7f"
         "a\r",
         "a"},
        {"a\tb\x1b"
         "[A\x04\r",
         "ab[A"},
        {"p w~\r rest", "p w~"},
        {std::string("x\0y\xc3\xa4\r", 6), "xy"},
    };
    for (const auto& c : cases) {
        std::istringstream keys(c.keys);
        EXPECT_EQ(collectHiddenKeys(keys), c.expected);
    }
}

TEST(CollectHiddenKeys, EndOfInputBeforeEnterFails) {
    std::istringstream keys("abc");
    EXPECT_THROW(collectHiddenKeys(keys), std::runtime_error);
}

TEST(IsStrictUtf8, AcceptsWellFormedAndRefusesMalformedSequences) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xc3\xa4", true},           // U+00E4
        {"\xe2\x82\xac", true},       // U+20AC
        {"\xf0\x9f\x98\x80", true},   // U+1F600
        {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
        {"\xc0\xaf", false},          // overlong "/"
        {"\xe0\x80\xaf", false},      // overlong
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xc3", false},              // truncated
        {"\xe2\x82", false},          // truncated
        {"\x80", false},              // stray continuation
        {"\xff", false},
        {std::string("a\0b", 3), false},  // cannot be one program argument
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isStrictUtf8(c.text), c.valid) << testing::PrintToString(c.text);
    }
}

TEST(SleepMilliseconds, BlocksAtLeastTheGivenTime) {
    const auto start = std::chrono::steady_clock::now();
    sleepMilliseconds(30);
    sleepMilliseconds(-5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace velmora::velm::platform
