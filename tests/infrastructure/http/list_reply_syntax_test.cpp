// The list reply reader agrees with the JSON library on whether a text is JSON, whatever the text:
// it fails exactly where the library does, with the library's words.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

using nlohmann::json;

enum class Verdict { Valid, Invalid };

struct Case {
    const char* name;
    std::string text;
    Verdict verdict;
};

const Case kCases[] = {
    {"empty array", "[]", Verdict::Valid},
    {"white space all round", " \t\r\n[ 1 , 2 ]\n ", Verdict::Valid},
    {"scalars", R"([0, -0, 12, -9, 1.5, -0.25e-3, 6E+2, true, false, null, ""])", Verdict::Valid},
    {"nested containers", R"({"a":[{},[],{"b":{"c":[[[]]]}}],"a":1})", Verdict::Valid},
    {"a bare string", R"("text")", Verdict::Valid},
    {"every escape", R"(["\" \\ \/ \b \f \n \r \t \u00e9 \uD83D\uDE00"])", Verdict::Valid},
    {"UTF-8 of every length",
     "[\"\x41 \xC3\xA9 \xE2\x82\xAC \xED\x9F\xBF \xF0\x9F\x98\x80 "
     "\xF4\x8F\xBF\xBF\"]",
     Verdict::Valid},
    {"eighteen-digit integer", "[999999999999999999]", Verdict::Valid},

    {"nothing", "", Verdict::Invalid},
    {"white space only", "  ", Verdict::Invalid},
    {"unclosed array", "[1,2", Verdict::Invalid},
    {"comma before the end", "[1,]", Verdict::Invalid},
    {"comma first", "[,1]", Verdict::Invalid},
    {"missing colon", R"({"a" 1})", Verdict::Invalid},
    {"key that is no string", "{1:2}", Verdict::Invalid},
    {"closing the wrong container", "[1}", Verdict::Invalid},
    {"two documents", "[] []", Verdict::Invalid},
    {"garbage after", "[]x", Verdict::Invalid},
    {"misspelt literal", "[tru]", Verdict::Invalid},
    {"cut literal", "[nul", Verdict::Invalid},
    {"leading zero", "[01]", Verdict::Invalid},
    {"plus sign", "[+1]", Verdict::Invalid},
    {"bare minus", "[-]", Verdict::Invalid},
    {"point without digits", "[1.]", Verdict::Invalid},
    {"point first", "[.5]", Verdict::Invalid},
    {"exponent without digits", "[1e+]", Verdict::Invalid},
    {"control byte in a string", "[\"a\x01\"]", Verdict::Invalid},
    {"unknown escape", R"(["\x"])", Verdict::Invalid},
    {"short unicode escape", R"(["\u12"])", Verdict::Invalid},
    {"lone high surrogate", R"(["\uD800"])", Verdict::Invalid},
    {"high surrogate then a letter", R"(["\uD800\u0041"])", Verdict::Invalid},
    {"lone low surrogate", R"(["\uDC00"])", Verdict::Invalid},
    {"unterminated string", "[\"abc", Verdict::Invalid},
    {"stray continuation byte", "[\"\x80\"]", Verdict::Invalid},
    {"overlong two-byte form", "[\"\xC0\xAF\"]", Verdict::Invalid},
    {"overlong three-byte form", "[\"\xE0\x80\xAF\"]", Verdict::Invalid},
    {"surrogate in UTF-8", "[\"\xED\xA0\x80\"]", Verdict::Invalid},
    {"beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]", Verdict::Invalid},
    {"cut sequence", "[\"\xE2\x82\"]", Verdict::Invalid},
    {"NUL outside strings", std::string("[1,\0 2]", 7), Verdict::Invalid},
    {"overflowing float", "[1e400]", Verdict::Invalid},

    // Forms the library reads in ways of its own.
    {"NUL byte after the value, then anything", std::string("[1] \0x]", 7), Verdict::Valid},
    {"byte order mark", "\xEF\xBB\xBF[1]", Verdict::Valid},
    {"nineteen-digit integer", "[1000000000000000000]", Verdict::Valid},
    {"float that underflows", "[1e-400]", Verdict::Valid},
};

// What checking `text` as a list reply raises, and what it must raise as the library reads it.
std::string checkFailureOf(const std::string& text) {
    try {
        checkListReply(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error raised";
}

std::string libraryFailureOf(const std::string& text) {
    try {
        if (!json::parse(text).is_array()) {
            return "Velmora API returned an object where an array was expected";
        }
    } catch (const json::exception& error) {  // an overflowing number is out_of_range
        return std::string("Velmora returned invalid JSON: ") + error.what();
    }
    return "no error raised";
}

TEST(ListReplySyntax, AgreesWithTheLibraryOnEveryText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::accept(c.text), c.verdict == Verdict::Valid);
        if (c.text.empty()) {
            continue;  // the empty body is null, no list (see list_reply_reading_test)
        }
        EXPECT_EQ(checkFailureOf(c.text), libraryFailureOf(c.text));
    }
}

// Strings are scanned several bytes at a time: a byte that matters is found wherever it falls.
TEST(ListReplySyntax, FindsEveryByteThatMattersWhereverItFallsInAString) {
    const std::string inserts[] = {"\"",       "\\\"", "\\n",  "\x01",    "\x1f",   "\x7f",
                                   "\xC3\xA9", "\xC3", "\x80", "\\uD800", "\\u00e9"};
    for (const std::string& insert : inserts) {
        for (std::size_t before = 0; before < 18; ++before) {
            const std::string text =
                "[\"" + std::string(before, 'a') + insert + std::string(21 - before, 'b') + "\"]";
            SCOPED_TRACE(text);
            EXPECT_EQ(checkFailureOf(text), libraryFailureOf(text));
        }
    }
}

TEST(ListReplySyntax, NestingBeyondTheLimitFails) {
    const auto nested = [](std::size_t levels, std::string_view inner) {
        return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
    };
    const std::string tooDeep = "Velmora returned invalid JSON: nesting deeper than 512 levels";
    EXPECT_EQ(checkFailureOf(nested(kMaxReplyNesting, "1")), "no error raised");
    EXPECT_EQ(checkFailureOf(nested(kMaxReplyNesting + 1, "")), tooDeep);
    EXPECT_EQ(checkFailureOf("[{\"a\":" + nested(kMaxReplyNesting - 1, "") + "}]"), tooDeep);
    EXPECT_EQ(checkFailureOf("[{\"a\":" + nested(kMaxReplyNesting - 2, "") + "}]"),
              "no error raised");
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
