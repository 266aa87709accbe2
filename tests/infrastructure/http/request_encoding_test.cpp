// Identifiers and query values can never change the path or the query, and request bodies are
// compact, sorted and valid UTF-8.

#include <string>

#include <gtest/gtest.h>

#include "gateway_fixture.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

// Letters, digits and the four marks "-._~" pass through; each other byte becomes "%" and two
// upper-case hex digits, so the two UTF-8 bytes of "ä" give "%C3%A4". The explicit length 5 keeps
// the row that starts with a NUL byte from ending up empty.
TEST(EncodeComponent, KeepsOnlyUnreservedBytes) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a/b", "a%2Fb"},
        {"a b", "a%20b"},
        {"ä", "%C3%A4"},
        {"?#&=+%", "%3F%23%26%3D%2B%25"},
        {"..", ".."},
        {std::string("\0\n\r\x7f\xff", 5), "%00%0A%0D%7F%FF"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeComponent(c.text), c.encoded) << c.text;
    }
}

// A segment that is exactly "." or ".." has its dots encoded, since URL handling would otherwise
// resolve it as a step in the path. "..." and "..%2Fadmin" are ordinary segments, so their dots
// stay.
TEST_F(GatewayTest, HostileIdentifiersStayInsideTheirSegment) {
    const struct {
        std::string id;
        std::string path;
    } cases[] = {
        {"../admin", "/api/project/..%2Fadmin"},
        {"..", "/api/project/%2E%2E"},
        {".", "/api/project/%2E"},
        {"...", "/api/project/..."},
        {"p1?force=true#x", "/api/project/p1%3Fforce%3Dtrue%23x"},
        {"p 1\r\nHost: evil", "/api/project/p%201%0D%0AHost%3A%20evil"},
        {"//evil.example", "/api/project/%2F%2Fevil.example"},
        {"https://evil.example/", "/api/project/https%3A%2F%2Fevil.example%2F"},
        {"проект", "/api/project/%D0%BF%D1%80%D0%BE%D0%B5%D0%BA%D1%82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Requests pile up in the shared script; without this, at(0) would keep showing the first
        // row's path.
        script->requests.clear();
        script->reply(200, "{}");
        gateway.projects().getProject(c.id);
        EXPECT_EQ(script->requests.at(0).path, c.path);
    }
}

TEST_F(GatewayTest, HostileQueryValuesStayInsideTheirValue) {
    script->reply(200, "{}");
    gateway.access().getAuthorizationDecision("a&resourceType=x", "project#", "../1 2");
    EXPECT_EQ(script->requests.at(0).path,
              "/api/authorization/decision?permission=a%26resourceType%3Dx&resourceType=project%23"
              "&resourceId=..%2F1%202");
}

TEST_F(GatewayTest, BodiesAreCompactSortedAndUtf8) {
    script->reply(200, "{}");
    gateway.workspaces().createTeam("o1", "Équipe \"1\"\n", "");
    EXPECT_EQ(script->requests.at(0).body, "{\"name\":\"Équipe \\\"1\\\"\\n\",\"slug\":null}");
}

// No reply is stubbed, so a request that did go out would raise a plain std::logic_error, which
// the handler below does not catch.
TEST_F(GatewayTest, InvalidUtf8InABodyFailsBeforeSendingAndDoesNotQuoteIt) {
    try {
        gateway.auth().login("a@b.c", "pass\xffword");
        ADD_FAILURE() << "no error raised";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "request text is not valid UTF-8");
    }
    EXPECT_TRUE(script->requests.empty());
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
