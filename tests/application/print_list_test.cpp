// A list that is printed and nothing else has its records handed to the printer one by one as
// they are read, and none are read when the output is its JSON as received.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/print_list.hpp"
#include "output/team_renderers.hpp"

namespace velmora::velm::application {
namespace {

// Built anew on each call, so a test may move the records out of the result.
std::vector<records::Team> teams() {
    return {{"team-1", "org-1", "Core", "core", 3, "", ""},
            {"team-2", "org-1", "Web", "web", 0, "", ""}};
}

// Holds less than the records do, so JSON put together from the records could not be mistaken for
// this body.
const std::string kBody = R"([{"id":"team-1"},{"id":"team-2"}])";

TEST(PrintList, TheSinkTakesEachRecordOrNoneForJsonOutput) {
    struct Case {
        output::OutputMode mode;
        std::string expected;
    };
    // In the last case quiet is set as well, and JSON still wins: the body is printed, not the
    // IDs.
    const Case cases[] = {
        {{},
         "ID      NAME  SLUG  MEMBERS  \n"
         "team-1  Core  core  3        \n"
         "team-2  Web   web   0        \n"},
        {{.quiet = true}, "team-1\nteam-2\n"},
        {{.format = output::OutputFormat::Json, .quiet = true}, kBody + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::ostringstream out;
        const output::OutputWriter writer(c.mode, out);
        bool recordsWanted = false;
        // The callback plays the part of the reader. It asks the sink whether it wants records,
        // hands them over one at a time if so, and returns the body in either case. The answer is
        // kept outside the callback to be checked against the output mode.
        printStreamedList(output::teamsPrinter(writer), [&](port::ListSink<records::Team>& sink) {
            recordsWanted = sink.wantsRecords();
            for (records::Team& team : teams()) {
                if (recordsWanted) {
                    sink.take(std::move(team));
                }
            }
            return kBody;
        });
        EXPECT_EQ(out.str(), c.expected);
        EXPECT_EQ(recordsWanted, c.mode.format != output::OutputFormat::Json);
    }
}

// For a renderer that needs the list as a whole, the records are collected first. In JSON mode the
// sink wants none, so the value stays empty while the body is kept for printing.
TEST(PrintList, AListForARendererComesBackWholeOrEmptyForJsonOutput) {
    for (const bool json : {false, true}) {
        std::ostringstream out;
        const output::OutputWriter writer(
            {.format = json ? output::OutputFormat::Json : output::OutputFormat::Table}, out);
        const auto list = listForRenderer<records::Team>(writer, [&](auto& sink) {
            return port::putInto(sink,
                                 records::ApiResult<std::vector<records::Team>>{teams(), kBody});
        });
        EXPECT_EQ(list.value.size(), json ? 0u : 2u);
        EXPECT_EQ(list.rawJson, kBody);
    }
}

}  // namespace
}  // namespace velmora::velm::application
