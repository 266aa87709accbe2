#include "output/column_table.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velmora::velm::output {
namespace {

struct Item {
    std::string id;
    std::string note;
};

const ColumnTable<Item> kItems{{
    {"ID", [](const Item& i) { return i.id; }},
    {"NOTE", [](const Item& i) { return i.note; }},
}};

// Empty cells first, in the middle and last: the store keeps cells end to end.
const std::vector<Item> kList = {{"", "first id empty"}, {"i-2", ""}, {"item-three", "x"}};

struct PrintCase {
    const char* name;
    OutputFormat format;
    bool quiet;
    std::string expected;
};

class ListPrinting : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ListPrinting, RecordsAddedOneByOnePrintAsTheWholeList) {
    const PrintCase& c = GetParam();
    std::ostringstream whole;
    printHeldList(OutputWriter({c.format, c.quiet}, whole), kList, R"([{"id":""}])", kItems);
    EXPECT_EQ(whole.str(), c.expected);

    std::ostringstream oneByOne;
    const OutputWriter writer({c.format, c.quiet}, oneByOne);
    StreamedListPrinter<Item> printer(writer, kItems);
    EXPECT_EQ(printer.wantsRecords(), c.format != OutputFormat::Json);
    for (const Item& item : kList) {
        printer.add(item);
    }
    EXPECT_EQ(oneByOne.str(), "") << "nothing is written before the list is whole";
    printer.print(R"([{"id":""}])");
    EXPECT_EQ(oneByOne.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ListPrinting,
    ::testing::Values(PrintCase{"table", OutputFormat::Table, false,
                                "ID          NOTE            \n"
                                "            first id empty  \n"
                                "i-2                         \n"
                                "item-three  x               \n"},
                      PrintCase{"quiet", OutputFormat::Table, true, "\ni-2\nitem-three\n"},
                      PrintCase{"json", OutputFormat::Json, true, "[{\"id\":\"\"}]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListPrinting, AnEmptyTableStillHasItsHeadings) {
    std::ostringstream out;
    StreamedListPrinter<Item>(OutputWriter({OutputFormat::Table, false}, out), kItems).print("[]");
    EXPECT_EQ(out.str(), "ID  NOTE  \n");
}

}  // namespace
}  // namespace velmora::velm::output
