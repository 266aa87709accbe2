// The --jq filter over libjq: results printed as `jq -r` prints them (compact), expressions that
// do not compile, programs that fail at run time, documents that are not JSON.

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/jq/jq_filter.hpp"

namespace velmora::velm::infrastructure::jq {
namespace {

const std::string kProjects =
    R"([{"id":"p-1","name":"web","tags":["a","b"]},{"id":"p-2","name":"api","tags":[]}])";

struct OutputCase {
    const char* expression;
    std::string document;
    std::string out;
};

TEST(JqFilter, PrintsStringsRawAndEverythingElseCompact) {
    const OutputCase cases[] = {
        {".[].name", kProjects, "web\napi\n"},
        {".[0]", kProjects, "{\"id\":\"p-1\",\"name\":\"web\",\"tags\":[\"a\",\"b\"]}\n"},
        {"map(.tags | length)", kProjects, "[2,0]\n"},
        {".[] | select(.name == \"api\") | .id", kProjects, "p-2\n"},
        {".[] | select(.name == \"none\")", kProjects, ""},
        {"empty", kProjects, ""},
        {".[0].name | test(\"^w\")", kProjects, "true\n"},
        {".", "\"line\\nbreak \\u00e9\"", "line\nbreak \xc3\xa9\n"},
        {".", "null", "null\n"},
        {"1, \"two\", [3]", "{}", "1\ntwo\n[3]\n"},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.expression);
        std::ostringstream out;
        compileJqFilter(c.expression)->run(c.document, out);
        EXPECT_EQ(out.str(), c.out);
    }
}

TEST(JqFilter, OneFilterRunsOverManyDocuments) {
    const auto filter = compileJqFilter(".id");
    std::ostringstream out;
    filter->run(R"({"id":"a"})", out);
    filter->run(R"({"id":"b"})", out);
    EXPECT_EQ(out.str(), "a\nb\n");
}

TEST(JqFilter, ExpressionsThatDoNotCompileAreUsageErrors) {
    for (const char* expression : {".[", "nosuchfunction(1)", ")", ". as [$a] | $b"}) {
        SCOPED_TRACE(expression);
        try {
            compileJqFilter(expression);
            ADD_FAILURE() << "compiled";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("--jq expression does not compile: ", 0), 0u) << message;
            EXPECT_GT(message.size(), std::string("--jq expression does not compile: ").size());
        }
    }
}

TEST(JqFilter, CompileMessagesAreJqsFirstLineWithoutItsShellHint) {
    try {
        compileJqFilter(".[");
        ADD_FAILURE() << "compiled";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "--jq expression does not compile: syntax error, unexpected "
                     "$end at <top-level>, line 1");
    }
}

TEST(JqFilter, RunTimeFailuresComeAfterTheResultsBeforeThem) {
    std::ostringstream out;
    try {
        compileJqFilter(".[] | if .name == \"api\" then error(\"no api\") else .id end")
            ->run(kProjects, out);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "--jq failed: no api");
    }
    EXPECT_EQ(out.str(), "p-1\n");
}

TEST(JqFilter, DocumentsThatAreNotJsonFail) {
    for (const std::string document : {"", "{", "[1,]", "<html>", "{} {}x"}) {
        SCOPED_TRACE(document);
        std::ostringstream out;
        EXPECT_THROW(compileJqFilter(".")->run(document, out), std::runtime_error);
    }
}

TEST(JqFilter, LargeOutputStreamsEveryResult) {
    std::ostringstream out;
    compileJqFilter("range(100000) | tostring")->run("null", out);
    const std::string text = out.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100000);
    EXPECT_EQ(text.substr(text.size() - 6), "99999\n");
}

}  // namespace
}  // namespace velmora::velm::infrastructure::jq
