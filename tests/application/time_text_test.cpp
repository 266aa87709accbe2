#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/time_text.hpp"

namespace velmora::velm::application {
namespace {

using namespace std::chrono;

TEST(TimeText, ServiceTimestampsInTheirForms) {
    const sys_seconds noon = sys_days(year(2026) / December / 1) + hours(12);
    struct Case {
        const char* text;
        std::optional<sys_seconds> expected;
    };
    const std::vector<Case> cases = {
        {"2026-12-01T12:00:00Z", noon},
        {"2026-12-01T12:00:00.123456Z", noon},
        {"2026-12-01 12:00:00", noon},
        {"2026-12-01T14:30:00+02:30", noon},
        {"2026-12-01T07:00:00-05:00", noon},
        {"", std::nullopt},
        {"2026-12-01", std::nullopt},
        {"2026-13-01T12:00:00Z", std::nullopt},
        {"2026-02-30T12:00:00Z", std::nullopt},
        {"2026-12-01T24:00:00Z", std::nullopt},
        {"2026-12-01T-1:00:00Z", std::nullopt},
        {"2026-12-01T12:00:00 UTC", std::nullopt},
        {"2026-12-01T12:00:00+0200", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseTimestamp(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(floor<seconds>(*parsed), *c.expected) << c.text;
        }
    }
}

TEST(TimeText, ElapsedInTheLargestUnitsNeeded) {
    EXPECT_EQ(elapsedText(seconds(0)), "0s");
    EXPECT_EQ(elapsedText(milliseconds(59999)), "59s");
    EXPECT_EQ(elapsedText(seconds(65)), "1m05s");
    EXPECT_EQ(elapsedText(seconds(3599)), "59m59s");
    EXPECT_EQ(elapsedText(seconds(3723)), "1h02m03s");
    EXPECT_EQ(elapsedText(hours(26)), "26h00m00s");
    EXPECT_EQ(elapsedText(seconds(-5)), "0s");
}

}  // namespace
}  // namespace velmora::velm::application
