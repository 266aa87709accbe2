// The quick syntax check agrees with the JSON library on every text it decides, and leaves to
// the library only the rare forms it is built to defer.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "infrastructure/http/json_syntax.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

using nlohmann::json;

enum class Verdict { Valid, Invalid, Deferred };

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

    {"byte order mark", "\xEF\xBB\xBF[1]", Verdict::Deferred},
    {"nineteen-digit integer", "[1000000000000000000]", Verdict::Deferred},
    {"float that underflows", "[1e-400]", Verdict::Deferred},
};

TEST(JsonSyntax, AgreesWithTheLibraryOnEveryTextItDecides) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const bool libraryAccepts = json::accept(c.text);
        const JsonSyntax syntax = checkJsonSyntax(c.text, 512);
        switch (c.verdict) {
            case Verdict::Valid:
                EXPECT_TRUE(libraryAccepts);
                EXPECT_TRUE(syntax.plainlyValid);
                break;
            case Verdict::Invalid:
                EXPECT_FALSE(libraryAccepts);
                EXPECT_FALSE(syntax.plainlyValid);
                break;
            case Verdict::Deferred:
                EXPECT_TRUE(libraryAccepts);
                EXPECT_FALSE(syntax.plainlyValid);
                break;
        }
    }
}

// Strings are scanned several bytes at a time: a byte that matters is found wherever it falls.
TEST(JsonSyntax, FindsEveryByteThatMattersWhereverItFallsInAString) {
    const std::string inserts[] = {"\"",       "\\\"", "\\n",  "\x01",    "\x1f",   "\x7f",
                                   "\xC3\xA9", "\xC3", "\x80", "\\uD800", "\\u00e9"};
    for (const std::string& insert : inserts) {
        for (std::size_t before = 0; before < 18; ++before) {
            const std::string text =
                "[\"" + std::string(before, 'a') + insert + std::string(21 - before, 'b') + "\"]";
            SCOPED_TRACE(text);
            EXPECT_EQ(checkJsonSyntax(text, 512).plainlyValid, json::accept(text));
        }
    }
}

TEST(JsonSyntax, TellsAnArrayFromOtherValues) {
    EXPECT_TRUE(checkJsonSyntax(" [1]", 512).isArray);
    EXPECT_FALSE(checkJsonSyntax(R"({"a":[1]})", 512).isArray);
    EXPECT_FALSE(checkJsonSyntax("1", 512).isArray);
}

TEST(JsonSyntax, NestingBeyondTheLimitIsLeftToTheLibrary) {
    const auto nested = [](std::size_t levels, std::string_view inner) {
        return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
    };
    EXPECT_TRUE(checkJsonSyntax(nested(4, ""), 4).plainlyValid);
    EXPECT_TRUE(checkJsonSyntax(nested(4, "1"), 4).plainlyValid);
    EXPECT_FALSE(checkJsonSyntax(nested(5, ""), 4).plainlyValid);
    EXPECT_FALSE(checkJsonSyntax("[{\"a\":[[{}]]}]", 4).plainlyValid);
    EXPECT_TRUE(checkJsonSyntax("[{\"a\":[[1]]}]", 4).plainlyValid);
}

// Progress is told at commas of the top-level array only, each at least the given distance past
// the one before, and only up to where the text stays valid.
TEST(JsonSyntax, TellsProgressAtTopLevelCommasOnly) {
    const std::string element = R"({"a":[1,2],"b":"x,y"})";
    std::string text = "[";
    for (int i = 0; i < 40; ++i) {
        text += element + ",";
    }
    text += "0]";
    for (const bool turnsInvalid : {false, true}) {
        SCOPED_TRACE(turnsInvalid);
        const std::string checked = turnsInvalid ? text.substr(0, text.size() / 2) + "}" : text;
        std::vector<std::size_t> commas;
        const JsonSyntax syntax = checkJsonSyntax(
            checked, 512, [&](std::size_t comma) { commas.push_back(comma); }, 100);
        EXPECT_EQ(syntax.plainlyValid, !turnsInvalid);
        ASSERT_FALSE(commas.empty());
        std::size_t previous = 0;
        for (const std::size_t comma : commas) {
            EXPECT_GE(comma - previous, 100u);
            ASSERT_EQ(checked[comma], ',');
            // Whole elements lie before it.
            EXPECT_TRUE(json::accept(checked.substr(0, comma) + "]")) << comma;
            EXPECT_LT(comma, turnsInvalid ? text.size() / 2 : text.size());
            previous = comma;
        }
        // Every element is 22 bytes with its comma: the reports are five elements apart.
        EXPECT_EQ(commas.front(), 5 * (element.size() + 1));
    }
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
