// The program's own JSON form of a record reads back through the gateway's decoder unchanged, so
// a record it prints after picking or filtering has the members the service's reply has.

#include "records/record_json.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/http/auth_json.hpp"
#include "infrastructure/http/pipeline_json.hpp"
#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/run_json.hpp"
#include "infrastructure/http/workspace_json.hpp"

namespace velmora::velm::infrastructure::http {
namespace {

using nlohmann::json;

// The parentheses in json(record) select the record's own conversion, and the decoder then reads
// that document as if it were a reply. The comparison relies on the record's operator==, and the
// dumped JSON is printed only on a mismatch. A member lost on the way shows up only if the sample
// gives it a value other than its default.
template <typename Record, typename Decode>
void expectRoundTrip(const Record& record, Decode decode) {
    EXPECT_EQ(decode(json(record)), record) << json(record).dump();
}

TEST(RecordJson, ReadsBackThroughTheDecoder) {
    expectRoundTrip(records::User{"u-1", "Ada", "ada@example.com", "ada"}, decodeUser);
    expectRoundTrip(records::Workspace{"ws-1", "Main", "main", true, "OWNER"}, decodeWorkspace);
    expectRoundTrip(records::Execution{"run-1", "pl-1", "build", 7, "FAILED", "t0", "t1", "boom"},
                    decodeExecution);
    // An absent number must come back absent, not as 0, and empty texts must come back empty.
    expectRoundTrip(records::Execution{"run-2", "pl-1", "", std::nullopt, "QUEUED", "", "", ""},
                    decodeExecution);
    expectRoundTrip(
        records::Pipeline{"pl-1", "build", "pr-1", "web", "SUCCEEDED", "sg-1", "vg-1", true},
        decodePipeline);
    expectRoundTrip(
        records::Pipeline{"pl-2", "deploy", "pr-1", "", "", std::nullopt, std::nullopt, false},
        decodePipeline);
    expectRoundTrip(records::Action{"shell",
                                    "Shell",
                                    "Runs a command",
                                    "terminal",
                                    "build",
                                    "f-1",
                                    {{"exitCode", "number", "The status"}, {"log", "text", ""}}},
                    decodeAction);
    // An empty nested list has to survive as well as the two-entry list above.
    expectRoundTrip(records::Action{"noop", "", "", "", "misc", "", {}}, decodeAction);
}

TEST(RecordJson, AbsentTextIsNullAndAListIsAnArrayInOrder) {
    const std::vector<records::Pipeline> pipelines = {
        {"pl-1", "a", "pr-1", "", "", std::nullopt, "vg-1", false},
        {"pl-2", "b", "pr-1", "", "", std::nullopt, std::nullopt, false}};
    // Parentheses matter here: braces could wrap the converted list in another one-element array.
    const json list(pipelines);
    // These two checks stop the test early, because indexing a const json past its end is
    // undefined.
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0]["id"], "pl-1");
    EXPECT_EQ(list[1]["id"], "pl-2");
    EXPECT_TRUE(list[0]["secretGroupId"].is_null());
    EXPECT_EQ(list[0]["variableGroupId"], "vg-1");
    // at() throws on a missing key, so this demands a member that is present and null, not one
    // left out.
    EXPECT_TRUE(json(records::Execution{}).at("executionNumber").is_null());
    EXPECT_TRUE(json(std::vector<records::Action>{}).is_array());
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http
