#include "cli/program_entry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

#include "application/port/api_error.hpp"
#include "cli/help_text.hpp"

namespace velmora::velm::cli {
namespace {

using Arguments = std::vector<std::string_view>;

struct PrescanCase {
    const char* name;
    Arguments arguments;
    bool json;
};

class PrescanJson : public ::testing::TestWithParam<PrescanCase> {};

TEST_P(PrescanJson, RecognisesOnlyTheTwoArgumentForm) {
    EXPECT_EQ(prescanJsonReports(GetParam().arguments), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrescanJson,
    ::testing::Values(PrescanCase{"TwoArguments", {"nope", "--output", "json"}, true},
                      PrescanCase{"AnywhereInTheLine", {"--output", "json", "nope"}, true},
                      PrescanCase{"InlineForm", {"nope", "--output=json"}, false},
                      PrescanCase{"OtherCase", {"--output", "JSON"}, false},
                      PrescanCase{"TableOutput", {"--output", "table"}, false},
                      PrescanCase{"OutputLast", {"nope", "--output"}, false},
                      PrescanCase{"JsonWithoutOption", {"json", "--output"}, false},
                      PrescanCase{"Empty", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseOrReport, TextFailureIsFollowedByTheGeneralUsage) {
    std::ostringstream err;
    EXPECT_FALSE(parseOrReport(Arguments{"nope"}, err).has_value());
    EXPECT_EQ(err.str(), "velm: unknown command: nope\n\n" + generalUsage());
}

TEST(ParseOrReport, JsonFailureIsOneObjectWithoutUsage) {
    std::ostringstream err;
    EXPECT_FALSE(parseOrReport(Arguments{"nope", "--output", "json"}, err).has_value());
    EXPECT_EQ(err.str(),
              "{\"code\":\"INVALID_ARGUMENT\",\"httpStatus\":null,\"message\":\"unknown command: "
              "nope\"}\n");
}

TEST(ParseOrReport, InlineJsonOptionStillReportsText) {
    std::ostringstream err;
    EXPECT_FALSE(parseOrReport(Arguments{"nope", "--output=json"}, err).has_value());
    EXPECT_EQ(err.str().rfind("velm: unknown command: nope\n\nUsage:\n", 0), 0U);
}

TEST(ParseOrReport, SuccessWritesNothing) {
    std::ostringstream err;
    const auto parsed = parseOrReport(Arguments{"status", "--output", "json"}, err);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->id, CommandId::Status);
    EXPECT_EQ(parsed->outputFormat, OutputFormat::Json);
    EXPECT_EQ(err.str(), "");
}

struct FailureCase {
    const char* name;
    std::function<void()> raise;
    OutputFormat format;
    int status;
    std::string report;
};

class ReportCommandFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReportCommandFailure, MapsTheFailureToReportAndStatus) {
    const FailureCase& c = GetParam();
    ParsedCommand command;
    command.outputFormat = c.format;
    std::ostringstream err;
    try {
        c.raise();
        FAIL() << "nothing raised";
    } catch (const std::exception& failure) {
        EXPECT_EQ(reportCommandFailure(failure, command, err), c.status);
    }
    EXPECT_EQ(err.str(), c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCommandFailure,
    ::testing::Values(
        FailureCase{"UsageErrorAsText", [] { throw std::invalid_argument("bad shell"); },
                    OutputFormat::Table, 2, "velm: bad shell\n"},
        FailureCase{"UsageErrorAsJson", [] { throw std::invalid_argument("bad shell"); },
                    OutputFormat::Json, 2,
                    "{\"code\":\"INVALID_ARGUMENT\",\"httpStatus\":null,\"message\":\"bad "
                    "shell\"}\n"},
        FailureCase{"RuntimeErrorIsInternal",
                    [] { throw std::runtime_error("cannot read password"); }, OutputFormat::Table,
                    1, "velm: cannot read password\n"},
        FailureCase{"ServiceFailureKeepsItsCodeAndStatus",
                    [] { throw application::ApiError("project not found", 404, "{}"); },
                    OutputFormat::Json, 5,
                    "{\"code\":\"NOT_FOUND\",\"httpStatus\":404,\"message\":\"project not "
                    "found\"}\n"},
        FailureCase{"OutOfRangeIsInternalAsJson",
                    [] { throw std::out_of_range("command operand index is out of range"); },
                    OutputFormat::Json, 1,
                    "{\"code\":\"INTERNAL_ERROR\",\"httpStatus\":null,\"message\":\"command "
                    "operand index is out of range\"}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::velm::cli
