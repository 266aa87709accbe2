#include "output/table_layout.hpp"

#include "output/display_width.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora::velm::output {
namespace {

struct TableCase {
    const char* name;
    TableRow headers;
    std::vector<TableRow> rows;
    std::string expected;
};

class TableLayout : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableLayout, PadsEveryColumnToItsWidestCellPlusTwo) {
    const TableCase& c = GetParam();
    std::ostringstream out;
    writeTable(out, c.headers, c.rows);
    EXPECT_EQ(out.str(), c.expected);

    std::ostringstream madeOnDemand;
    writeTable(madeOnDemand, c.headers, c.rows.size(),
               [&](std::size_t row) { return c.rows[row]; });
    EXPECT_EQ(madeOnDemand.str(), c.expected);
}

// Long enough to be written in several pieces, and the same in each of the three forms.
TEST(TableLayout, ALongTableIsWrittenWhole) {
    const TableRow headers = {"ID", "NAME"};
    std::vector<TableRow> rows;
    std::string expected = "ID      NAME          \n";
    for (int i = 0; i < 9000; ++i) {
        const std::string id = std::to_string(100000 + i);
        const std::string name = i % 2 ? "web" : "service-\xc3\xa9" + std::to_string(i % 1000);
        rows.push_back({id, name});
        expected += id + "  " + name + std::string(14 - displayWidth(name), ' ') + "\n";
    }
    std::ostringstream whole;
    writeTable(whole, headers, rows);
    EXPECT_EQ(whole.str(), expected);
    std::ostringstream madeOnDemand;
    writeTable(madeOnDemand, headers, rows.size(), [&](std::size_t row) { return rows[row]; });
    EXPECT_EQ(madeOnDemand.str(), expected);
    std::ostringstream readInPlace;
    writeTable(
        readInPlace, headers, rows.size(),
        [&](std::size_t row, std::size_t column) -> std::string_view { return rows[row][column]; });
    EXPECT_EQ(readInPlace.str(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableLayout,
    ::testing::Values(
        TableCase{"TwoColumns",
                  {"CODE", "NAME"},
                  {{"a", "bb"}, {"ccc", "d"}},
                  "CODE  NAME  \na     bb    \nccc   d     \n"},
        TableCase{"NoRowsPrintsTheHeader", {"ID", "NAME"}, {}, "ID  NAME  \n"},
        TableCase{"LongCellWidensTheColumnAndHeader",
                  {"ID", "NAME"},
                  {{"0123456789", "x"}},
                  "ID          NAME  \n0123456789  x     \n"},
        TableCase{"ShortRowPrintsOnlyItsCells",
                  {"ID", "NAME", "STATUS"},
                  {{"1", "web"}, {"2"}},
                  "ID  NAME  STATUS  \n1   web   \n2   \n"},
        TableCase{"NonAsciiNamesLineUp",
                  {"NAME", "X"},
                  {{"\xc3\xa9t\xc3\xa9", "1"}, {"ab", "2"}, {"\xe6\x9d\xb1\xe4\xba\xac", "3"}},
                  "NAME  X  \n\xc3\xa9t\xc3\xa9   1  \nab    2  \n\xe6\x9d\xb1\xe4\xba\xac  3  \n"},
        TableCase{"EmptyCellsArePadded", {"A", "B"}, {{"", ""}}, "A  B  \n      \n"},
        TableCase{"ExtraCellsBeyondTheHeaderAreDropped", {"A"}, {{"x", "surplus"}}, "A  \nx  \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayWidth, CountsTerminalColumns) {
    struct Case {
        std::string text;
        std::size_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"plain", 5},
        {"\xc3\xa9t\xc3\xa9", 3},         // é t é
        {"e\xcc\x81", 1},                 // e + combining acute
        {"\xe6\x9d\xb1\xe4\xba\xac", 4},  // two CJK ideographs
        {"\xf0\x9f\x98\x80!", 3},         // emoji, then "!"
        {"\xff\xc3", 2},                  // not UTF-8: one column per byte
        {"\xe6\x9d", 2},                  // cut short
        // Longer ASCII runs are taken several bytes at a time, up to the first byte that is not.
        {"a cell of twenty bytes", 22},
        {"abcdefgh\xc3\xa9ijklmnop", 17},
        {"abcdefg\xe6\x9d\xb1xyz", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayWidth(c.text), c.width) << ::testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace velmora::velm::output
