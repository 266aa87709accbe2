// The common request path: headers, failed replies and their messages, success bodies that are
// not what they should be.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/port/api_error.hpp"
#include "gateway_fixture.hpp"
#include "infrastructure/http/reply_decoding.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

using application::ApiError;
using application::ApiErrorCode;
using port::HttpMethod;

// ADD_FAILURE records the failure without throwing, so a constructor that accepts null still fails
// the test.
TEST(HttpVelmoraGatewayConstruction, RequiresATransport) {
    try {
        HttpVelmoraGateway gateway(nullptr);
        ADD_FAILURE() << "no error raised";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "HTTP transport is required");
    }
}

// Accept is replaced by the caller's value, Content-Type is filled in because the caller gave
// none, and X-A is passed on. The whole map is compared, so an extra default header would fail
// too.
TEST_F(GatewayTest, CallerHeadersWinOverTheDefaults) {
    script->reply(204, "");
    // This separate ServiceCalls gets its own transport but shares the fixture's script, so its
    // requests can be read there.
    ServiceCalls calls(std::make_unique<RecordingTransport>(script));
    calls.execute(HttpMethod::POST, "/x", "{}", {{"Accept", "text/plain"}, {"X-A", "1"}});
    const std::map<std::string, std::string> expected{
        {"Accept", "text/plain"}, {"Content-Type", "application/json"}, {"X-A", "1"}};
    EXPECT_EQ(script->requests.at(0).headers, expected);
}

// Each "{}" takes the next identifier in encoded form, while the query suffix is appended as
// given.
TEST_F(GatewayTest, RouteSlotsTakeTheIdentifiersInOrder) {
    script->reply(204, "");
    ServiceCalls calls(std::make_unique<RecordingTransport>(script));
    calls.send({HttpMethod::DELETE, "/a/{}/b/{}"}, {"x/1", ".."}, {}, "?q=1");
    EXPECT_EQ(script->requests.at(0).path, "/a/x%2F1/b/%2E%2E?q=1");
}

// RecordingTransport also throws std::logic_error when it has no reply, but only after noting the
// request. The empty request list is therefore what proves that the mismatch was caught before
// sending.
TEST_F(GatewayTest, RouteSlotsAndIdentifiersMustAgreeInNumber) {
    ServiceCalls calls(std::make_unique<RecordingTransport>(script));
    EXPECT_THROW(calls.send({HttpMethod::GET, "/a/{}/b/{}"}, {"1"}), std::logic_error);
    EXPECT_THROW(calls.send({HttpMethod::GET, "/a/{}"}, {"1", "2"}), std::logic_error);
    EXPECT_TRUE(script->requests.empty());
}

// One failed reply and what must come of it: the exact error text, the error code and the exit
// status of the process.
struct FailedReplyCase {
    int status;
    const char* body;
    const char* message;
    ApiErrorCode code;
    int exitStatus;
};

// The text comes from the first usable string in the body. A "message" that is not a string is
// passed over, so 5 gives way to "bad name", but an empty string counts and leaves the text empty.
// "detail" goes before "errors", of which only a leading string is used. Bodies that are not an
// object, not JSON or not valid UTF-8 fall back to the fixed text with the status. Codes depend on
// the status alone: 409 and 412 both mean Conflict.
const FailedReplyCase kFailedReplies[] = {
    {404, R"({"message":"project not found"})", "project not found", ApiErrorCode::NotFound, 5},
    {401, R"({"error":"token expired"})", "token expired", ApiErrorCode::Unauthenticated, 3},
    {403, R"({"detail":"no access","errors":["x"]})", "no access", ApiErrorCode::Forbidden, 4},
    {409, R"({"message":""})", "", ApiErrorCode::Conflict, 6},
    {412, "", "Velmora API returned HTTP 412", ApiErrorCode::Conflict, 6},
    {400, R"({"message":5,"error":"bad name"})", "bad name", ApiErrorCode::ApiError, 1},
    {400, R"({"errors":["first","second"]})", "first", ApiErrorCode::ApiError, 1},
    {400, R"({"errors":[]})", "Velmora API returned HTTP 400", ApiErrorCode::ApiError, 1},
    {400, R"({"errors":[{"message":"x"}]})", "Velmora API returned HTTP 400",
     ApiErrorCode::ApiError, 1},
    {422, R"(["message"])", "Velmora API returned HTTP 422", ApiErrorCode::ApiError, 1},
    {500, "<html><body>Internal error</body></html>", "Velmora API returned HTTP 500",
     ApiErrorCode::ApiError, 1},
    {502, "{\"message\":\"\xff\"}", "Velmora API returned HTTP 502", ApiErrorCode::ApiError, 1},
    {0, "", "Velmora API returned HTTP 0", ApiErrorCode::ApiError, 1},
    {408, "Request timed out after 30000 ms", "Velmora API returned HTTP 408",
     ApiErrorCode::ApiError, 1},
    {301, "", "Velmora API returned HTTP 301", ApiErrorCode::ApiError, 1},
    {199, "", "Velmora API returned HTTP 199", ApiErrorCode::ApiError, 1},
    {300, R"({"message":"moved"})", "moved", ApiErrorCode::ApiError, 1},
};

// Statuses just outside the range, 199 and 300, and the 0 of a failed exchange must raise like any
// 4xx or 5xx.
TEST_F(GatewayTest, RepliesOutsideTwoHundredsRaiseApiError) {
    for (const FailedReplyCase& reply : kFailedReplies) {
        SCOPED_TRACE(std::to_string(reply.status) + " " + reply.body);
        script->reply(reply.status, reply.body);
        try {
            gateway.projects().getProject("p1");
            ADD_FAILURE() << "no error raised";
        } catch (const ApiError& error) {
            EXPECT_STREQ(error.what(), reply.message);
            EXPECT_EQ(error.httpStatus(), reply.status);
            // The body is kept byte for byte even where the message had to fall back to the fixed
            // text.
            EXPECT_EQ(error.responseBody(), reply.body);
            EXPECT_EQ(application::codeOf(error), reply.code);
            EXPECT_EQ(application::exitStatusForCode(application::codeOf(error)), reply.exitStatus);
        }
    }
}

// A reply counts as unanswered when the status is 0, when the local deadline passed, or when it is
// a 502, 503 or 504 without Retry-After. That header shows that the service itself spoke, and its
// name is matched whatever its case. A 408 is judged by the timedOut flag, not by its number.
TEST_F(GatewayTest, OnlyFailuresWithoutTheServicesOwnAnswerAreMarkedSo) {
    struct Case {
        int status;
        port::HeaderFields headers;
        bool timedOut;
        bool withoutAnswer;
    };
    const std::vector<Case> cases = {
        {0, {}, false, true},
        {408, {}, true, true},
        {408, {}, false, false},
        {502, {}, false, true},
        {503, {}, false, true},
        {504, {}, false, true},
        {503, {{"retry-after", "5"}}, false, false},
        {502, {{"Retry-After", "120"}}, false, false},
        {500, {}, false, false},
        {429, {}, false, false},
        {401, {}, false, false},
        {404, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The reply is built by hand because the script's reply() sets only a status and a body,
        // not headers or the timeout flag.
        port::HttpTransportResponse reply;
        reply.statusCode = c.status;
        reply.headers = c.headers;
        reply.timedOut = c.timedOut;
        script->replies.push_back(reply);
        try {
            gateway.runs().getExecution("ex-1");
            ADD_FAILURE() << "no error raised";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.withoutAnswer(), c.withoutAnswer);
        }
    }
}

// Exit status 1 is shared by API_ERROR and INTERNAL_ERROR, so a caller that needs to tell them
// apart must use the name.
TEST(ApiErrorCodes, NamesAndExitStatuses) {
    const struct {
        ApiErrorCode code;
        const char* name;
        int exitStatus;
    } cases[] = {
        {ApiErrorCode::Unauthenticated, "UNAUTHENTICATED", 3},
        {ApiErrorCode::Forbidden, "FORBIDDEN", 4},
        {ApiErrorCode::NotFound, "NOT_FOUND", 5},
        {ApiErrorCode::Conflict, "CONFLICT", 6},
        {ApiErrorCode::ApiError, "API_ERROR", 1},
        {ApiErrorCode::InvalidArgument, "INVALID_ARGUMENT", 2},
        {ApiErrorCode::InternalError, "INTERNAL_ERROR", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(application::apiErrorCodeName(c.code), c.name);
        EXPECT_EQ(application::exitStatusForCode(c.code), c.exitStatus);
    }
}

// The body here is valid JSON with a "message", which an ordinary failed reply would use as its
// error text. For a timeout the fixed text and the transport's failure must win.
TEST_F(GatewayTest, LocalTimeoutIsNeverASuccess) {
    port::HttpTransportResponse timedOut;
    timedOut.statusCode = 408;
    timedOut.body = R"({"message":"looks like JSON"})";
    timedOut.timedOut = true;
    timedOut.failure = "no answer within 30 seconds";
    script->replies.push_back(timedOut);
    try {
        gateway.auth().getCurrentUser();
        ADD_FAILURE() << "no error raised";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.httpStatus(), 408);
        EXPECT_STREQ(error.what(), "Velmora API returned HTTP 408 (no answer within 30 seconds)");
    }
}

TEST_F(GatewayTest, FailedExchangeNamesItsCauseAfterTheFixedText) {
    // The status is left at its default, which the check on httpStatus() below expects to be 0.
    port::HttpTransportResponse failed;
    failed.failure = "connection refused by 127.0.0.1:8443";
    script->replies.push_back(failed);
    try {
        gateway.auth().getCurrentUser();
        ADD_FAILURE() << "no error raised";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.httpStatus(), 0);
        EXPECT_STREQ(error.what(),
                     "Velmora API returned HTTP 0 (connection refused by 127.0.0.1:8443)");
        EXPECT_EQ(application::codeOf(error), ApiErrorCode::ApiError);
    }
}

// A reply with status 200 whose body cannot be used. The list flag picks listProjects over
// getProject, and only the start of the message is compared, because the JSON library adds
// position details after it.
struct BadReplyCase {
    const char* name;
    std::string body;
    bool list;
    std::string messagePrefix;
};

// Builds an object whose "id" holds nested empty arrays: depth 2 gives {"id":[[]]}. The object is
// a level of its own, so the document is depth + 1 levels deep.
std::string deeplyNested(std::size_t depth) {
    return R"({"id":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// An empty body is not a syntax error, so for a list it fails as "not an array", just like 42 or
// an object. Text after a complete document is rejected. The excessive nesting must be reported as
// such, and a wrong element type surfaces with the library's own message, without the "invalid
// JSON" prefix.
const BadReplyCase kBadReplies[] = {
    {"plain text", "hello", false,
     "Velmora returned invalid JSON: [json.exception.parse_error.101]"},
    {"truncated", R"({"id":"p1")", false,
     "Velmora returned invalid JSON: [json.exception.parse_error.101]"},
    {"two documents", R"({} {})", false,
     "Velmora returned invalid JSON: [json.exception.parse_error.101]"},
    {"non-UTF-8 text", "{\"name\":\"caf\xe9\"}", false,
     "Velmora returned invalid JSON: [json.exception.parse_error.101]"},
    {"nesting too deep", deeplyNested(100000), false,
     "Velmora returned invalid JSON: nesting deeper than 512 levels"},
    {"empty body for a list", "", true,
     "Velmora API returned an object where an array was expected"},
    {"object for a list", R"({"items":[]})", true,
     "Velmora API returned an object where an array was expected"},
    {"number for a list", "42", true, "Velmora API returned an object where an array was expected"},
    {"not JSON for a list", "<html>", true,
     "Velmora returned invalid JSON: [json.exception.parse_error.101]"},
    {"list element of the wrong shape", R"([{"gitRepositoryEnabled":"yes"}])", true,
     "[json.exception.type_error.302] type must be boolean, but is string"},
};

TEST_F(GatewayTest, BadSuccessBodiesFailClearly) {
    for (const BadReplyCase& reply : kBadReplies) {
        SCOPED_TRACE(reply.name);
        script->reply(200, reply.body);
        try {
            if (reply.list) {
                gateway.projects().listProjects();
            } else {
                gateway.projects().getProject("p1");
            }
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& error) {
            // Searching backwards from position 0 can match only at the start, so the result is 0
            // for a matching prefix and npos otherwise.
            EXPECT_EQ(std::string(error.what()).rfind(reply.messagePrefix, 0), 0u) << error.what();
        }
    }
}

TEST_F(GatewayTest, NestingWithinTheLimitAndBracketsInTextAreAccepted) {
    // One level less than the limit goes into the arrays because the surrounding object uses the
    // last one. The id is not a string here, and it comes back as its compact JSON text.
    script->reply(200, deeplyNested(kMaxReplyNesting - 1));
    EXPECT_EQ(gateway.projects().getProject("p1").value.id,
              std::string(kMaxReplyNesting - 1, '[') + std::string(kMaxReplyNesting - 1, ']'));
    // Brackets inside a string add no depth. The escaped quote checks that the string is not taken
    // as ended there, which would make the "[{" after it count as structure.
    script->reply(200, R"({"id":")" + std::string(2000, '[') + R"(\"[{"})");
    EXPECT_EQ(gateway.projects().getProject("p1").value.id, std::string(2000, '[') + "\"[{");
}

// An empty body gives a record with default members, not an error, and the raw text stays empty.
TEST_F(GatewayTest, EmptySuccessBodyDecodesAsNull) {
    script->reply(200, "");
    const auto user = gateway.auth().getCurrentUser();
    EXPECT_EQ(user.value, records::User{});
    EXPECT_EQ(user.rawJson, "");
}

TEST_F(GatewayTest, HugeListsDecodeInOrder) {
    constexpr int kCount = 20000;
    std::string body = "[";
    for (int i = 0; i < kCount; ++i) {
        // The ids are written as JSON numbers without quotes, yet the decoded id is text: the last
        // one is "19999".
        body += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
    }
    body += "]";
    script->reply(200, body);
    const auto projects = gateway.projects().listProjects();
    ASSERT_EQ(projects.value.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(projects.value.back().id, std::to_string(kCount - 1));
    EXPECT_EQ(projects.rawJson, body);
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
