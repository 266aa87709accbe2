#include "output/failure_report.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

namespace velmora::velm::output {
namespace {

struct ReportCase {
    const char* name;
    bool json;
    std::string_view code;
    std::string message;
    std::optional<int> httpStatus;
    std::string expected;
};

class FailureReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FailureReport, WritesOneLine) {
    const ReportCase& c = GetParam();
    std::ostringstream err;
    writeFailureReport(err, c.json, c.code, c.message, c.httpStatus);
    EXPECT_EQ(err.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureReport,
    ::testing::Values(
        ReportCase{"TextShowsOnlyTheMessage", false, "NOT_FOUND", "project not found: web", 404,
                   "velm: project not found: web\n"},
        ReportCase{"JsonWithStatus", true, "NOT_FOUND", "project not found: web", 404,
                   "{\"code\":\"NOT_FOUND\",\"httpStatus\":404,\"message\":\"project not found: "
                   "web\"}\n"},
        ReportCase{"JsonWithoutStatus", true, invalidArgumentCode, "unknown command: nope",
                   std::nullopt,
                   "{\"code\":\"INVALID_ARGUMENT\",\"httpStatus\":null,\"message\":\"unknown "
                   "command: nope\"}\n"},
        ReportCase{"JsonKeepsNonAsciiAsUtf8", true, internalErrorCode, "caf\xc3\xa9 \"x\"\n",
                   std::nullopt,
                   "{\"code\":\"INTERNAL_ERROR\",\"httpStatus\":null,\"message\":\"caf\xc3\xa9 "
                   "\\\"x\\\"\\n\"}\n"},
        ReportCase{"JsonReplacesInvalidUtf8", true, invalidArgumentCode, "unknown command: \xff",
                   std::nullopt,
                   "{\"code\":\"INVALID_ARGUMENT\",\"httpStatus\":null,\"message\":\"unknown "
                   "command: \xef\xbf\xbd\"}\n"},
        ReportCase{"TextKeepsBytesAsGiven", false, invalidArgumentCode, "unknown command: \xff",
                   std::nullopt, "velm: unknown command: \xff\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::velm::output
