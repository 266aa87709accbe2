#include "output/table_cells.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::velm::output {
namespace {

TEST(JoinWithCommas, JoinsWithoutSpaces) {
    EXPECT_EQ(joinWithCommas(std::vector<std::string>{}), "");
    EXPECT_EQ(joinWithCommas(std::vector<std::string>{"read"}), "read");
    EXPECT_EQ(joinWithCommas(std::vector<std::string>{"read", "write", ""}), "read,write,");
}

TEST(JoinedOrDash, DashesOnlyAnEmptyList) {
    EXPECT_EQ(joinedOrDash(std::vector<std::string>{}), "-");
    EXPECT_EQ(joinedOrDash(std::vector<std::string>{""}), "");
    EXPECT_EQ(joinedOrDash(std::vector<std::string>{"a", "b"}), "a,b");
}

TEST(OrDash, DashesEmptyAndAbsentText) {
    EXPECT_EQ(orDash(std::string()), "-");
    EXPECT_EQ(orDash(std::optional<std::string>()), "-");
    EXPECT_EQ(orDash(std::optional<std::string>("")), "-");
    EXPECT_EQ(orDash(std::optional<std::string>("x")), "x");
}

}  // namespace
}  // namespace velmora::velm::output
