#include "output/output_writer.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora::velm::output {
namespace {

OutputMode commandWith(OutputFormat format, bool quiet) {
    return {format, quiet};
}

struct ModeCase {
    const char* name;
    OutputFormat format;
    bool quiet;
    bool isJson;
    bool isQuiet;
    std::string lineOutput;
    std::string outcomeOutput;
};

class OutputWriterModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OutputWriterModes, FollowTheModePrecedence) {
    const ModeCase& c = GetParam();
    const OutputMode command = commandWith(c.format, c.quiet);
    std::ostringstream out;
    const OutputWriter writer(command, out);
    EXPECT_EQ(writer.isJson(), c.isJson);
    EXPECT_EQ(writer.isQuiet(), c.isQuiet);

    writer.writeLine("Secret-group deletion cancelled");
    EXPECT_EQ(out.str(), c.lineOutput);

    out.str("");
    // Inserted out of key order: the document must still come out sorted.
    nlohmann::json outcome;
    outcome["id"] = "sg-1";
    outcome["deleted"] = true;
    writer.writeOutcome(outcome, "Deleted secret group sg-1");
    EXPECT_EQ(out.str(), c.outcomeOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputWriterModes,
    ::testing::Values(ModeCase{"Table", OutputFormat::Table, false, false, false,
                               "Secret-group deletion cancelled\n", "Deleted secret group sg-1\n"},
                      ModeCase{"Quiet", OutputFormat::Table, true, false, true, "", ""},
                      ModeCase{"Json", OutputFormat::Json, false, true, false, "",
                               "{\"deleted\":true,\"id\":\"sg-1\"}\n"},
                      ModeCase{"JsonWinsOverQuiet", OutputFormat::Json, true, true, true, "",
                               "{\"deleted\":true,\"id\":\"sg-1\"}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteJsonCase {
    const char* name;
    std::string text;
    std::string expected;
};

class OutputWriterJson : public ::testing::TestWithParam<WriteJsonCase> {};

TEST_P(OutputWriterJson, EndsTheDocumentWithOneNewline) {
    std::ostringstream out;
    // writeJson writes in every mode; callers decide when to use it.
    const OutputWriter writer(commandWith(OutputFormat::Table, true), out);
    writer.writeJson(GetParam().text);
    EXPECT_EQ(out.str(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputWriterJson,
    ::testing::Values(WriteJsonCase{"AddsNewline", "{\"a\":1}", "{\"a\":1}\n"},
                      WriteJsonCase{"KeepsExistingNewline", "{\"a\":1}\n", "{\"a\":1}\n"},
                      WriteJsonCase{"KeepsServiceLayout", "{\n  \"b\": 2,\n  \"a\": 1\n}",
                                    "{\n  \"b\": 2,\n  \"a\": 1\n}\n"},
                      WriteJsonCase{"EmptyTextIsANewline", "", "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputWriter, PrintTableWritesInEveryMode) {
    std::ostringstream out;
    const OutputWriter writer(commandWith(OutputFormat::Json, false), out);
    writer.printTable({"CODE", "NAME"}, {{"a", "bb"}, {"ccc", "d"}});
    EXPECT_EQ(out.str(), "CODE  NAME  \na     bb    \nccc   d     \n");
}

TEST(CompactJson, SortsKeysAndKeepsUtf8) {
    const nlohmann::json document = {
        {"zeta", {{"b", 1}, {"a", nullptr}}},
        {"Alpha", "caf\xc3\xa9 \xe2\x9c\x93"},
        {"list", {1, "two", false}},
        {"escapes", "tab\t\"quote\"\\"},
    };
    EXPECT_EQ(toCompactJson(document),
              "{\"Alpha\":\"caf\xc3\xa9 \xe2\x9c\x93\",\"escapes\":\"tab\\t\\\"quote\\\"\\\\\","
              "\"list\":[1,\"two\",false],\"zeta\":{\"a\":null,\"b\":1}}");
}

TEST(CompactJson, ReplacesInvalidUtf8InsteadOfFailing) {
    EXPECT_EQ(toCompactJson(nlohmann::json("a\xff")), "\"a\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace velmora::velm::output
