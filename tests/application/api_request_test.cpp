// `velm api`'s options turned into a request, and everything they refuse before anything is sent.

#include "application/api_request.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command_line.hpp"

namespace velmora::velm::application {
namespace {

using port::HttpMethod;

// Puts the command name and a path in front of the options under test and parses the lot as a real
// command line. The vector is taken by value, so the insertion leaves the caller's case untouched.
ApiRequestOptions optionsOf(std::vector<std::string_view> arguments) {
    arguments.insert(arguments.begin(), {"api", "/x"});
    return apiRequestOptionsOf(cli::parseCommandLine(arguments));
}

// One command line with the method, body and query it must give; body and query are never both
// filled in the cases below.
struct FieldCase {
    const char* name;
    std::vector<std::string_view> arguments;
    HttpMethod method;
    std::string body;
    std::string query;
};

TEST(ApiRequest, FieldsBecomeABodyOrAQuery) {
    // A field alone turns the default GET into POST. --field types its value, so 42, true and null
    // lose their quotes, while the 20-digit number does not fit 64 bits and stays text;
    // --raw-field keeps everything text. The first "=" splits key from value, so expr=a=b gives
    // "a=b". With GET or HEAD the fields go to the query instead, percent-encoded and ordered by
    // key: n=1 comes before q although it was given last.
    const FieldCase cases[] = {
        {"nothing", {}, HttpMethod::GET, "", ""},
        {"typed fields post",
         {"--field", "n=42", "--field", "on=true", "--field", "off=false", "--field", "gone=null",
          "--field", "name=web", "--field", "big=99999999999999999999"},
         HttpMethod::POST,
         R"({"big":"99999999999999999999","gone":null,"n":42,"name":"web","off":false,"on":true})",
         ""},
        {"raw fields stay text",
         {"--raw-field", "n=42", "--raw-field", "on=true"},
         HttpMethod::POST,
         R"({"n":"42","on":"true"})",
         ""},
        {"= in the value", {"--field", "expr=a=b"}, HttpMethod::POST, R"({"expr":"a=b"})", ""},
        {"empty value", {"--field", "note="}, HttpMethod::POST, R"({"note":""})", ""},
        {"query for GET",
         {"--method", "get", "--field", "q=a b&c", "--raw-field", "n=1"},
         HttpMethod::GET,
         "",
         "?n=1&q=a%20b%26c"},
        {"query for HEAD", {"--method", "HEAD", "--field", "x=1"}, HttpMethod::HEAD, "", "?x=1"},
        {"explicit method",
         {"--method", "PUT", "--field", "x=1"},
         HttpMethod::PUT,
         R"({"x":1})",
         ""},
        {"non-ASCII", {"--field", "name=Équipe"}, HttpMethod::POST, "{\"name\":\"Équipe\"}", ""},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiRequestOptions options = optionsOf(c.arguments);
        EXPECT_EQ(options.method, c.method);
        EXPECT_EQ(options.fieldsBody, c.body);
        EXPECT_EQ(options.fieldsQuery, c.query);
    }
}

TEST(ApiRequest, HeadersAndInput) {
    const ApiRequestOptions options =
        optionsOf({"--header", "X-Trace:  abc ", "--header", "accept: text/plain", "--input", "-",
                   "--include"});
    // Spaces around the value are trimmed and "accept" comes back as "Accept". No method was
    // given, so --input alone is what selects POST.
    EXPECT_EQ(options.headers,
              (std::map<std::string, std::string>{{"Accept", "text/plain"}, {"X-Trace", "abc"}}));
    EXPECT_EQ(options.inputPath, "-");
    EXPECT_EQ(options.method, HttpMethod::POST);
    EXPECT_TRUE(options.includeHead);
}

// The message is compared whole, so a reworded refusal needs its case updated too.
struct RefusalCase {
    std::vector<std::string_view> arguments;
    std::string message;
};

TEST(ApiRequest, RefusesBeforeSending) {
    // Repeats are refused across --field and --raw-field together, and even when both values
    // agree. Header names are compared without regard to case, so "X-A" and "x-a" collide, and the
    // message quotes the spelling that was typed. A value holding a line break is refused because
    // it could start a second header.
    const RefusalCase cases[] = {
        {{"--field", "novalue"}, "--field must be key=value: novalue"},
        {{"--raw-field", "=v"}, "--raw-field must be key=value: =v"},
        {{"--field", "a=1", "--raw-field", "a=2"}, "field given more than once: a"},
        {{"--field", "a=1", "--field", "a=1"}, "field given more than once: a"},
        {{"--field", "bad=\xff"}, "--field must be UTF-8 text: bad"},
        {{"--field", "a=1", "--input", "f.json"},
         "--input cannot be combined with --field or --raw-field"},
        {{"--method", "TRACE"}, "--method must be GET, HEAD, POST, PUT, PATCH or DELETE"},
        {{"--header", "NoColon"}, "--header must be \"Name: value\": NoColon"},
        {{"--header", "Bad Name: x"}, "--header name is not valid: Bad Name"},
        {{"--header", "X-A: one\r\nX-B: two"}, "--header value must be one line: X-A"},
        {{"--header", "authorization: Bearer x"},
         "--header cannot set authorization: velm sets it"},
        {{"--header", "Host: elsewhere"}, "--header cannot set Host: velm sets it"},
        {{"--header", "X-A: 1", "--header", "x-a: 2"}, "--header given more than once: x-a"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            optionsOf(c.arguments);
            // Reached only when nothing was thrown; without it an accepted command line would pass
            // unnoticed. An exception of another type is not caught here and fails the test as
            // well.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(ApiRequest, PathsStayOnTheProfilesOrigin) {
    const std::string server = "https://api.velmora.test";
    // Scheme and host match without regard to case, and port 443 equals no port for https. What
    // remains is the path with its query, and a missing path becomes "/", so "?x=1" turns into
    // "/?x=1".
    const std::pair<const char*, const char*> accepted[] = {
        {"/api/workspaces", "/api/workspaces"},
        {"api/workspaces?x=1", "/api/workspaces?x=1"},
        {"https://api.velmora.test/api/me", "/api/me"},
        {"HTTPS://API.velmora.test:443/api/me", "/api/me"},
        {"https://api.velmora.test", "/"},
        {"https://api.velmora.test?x=1", "/?x=1"},
    };
    for (const auto& [target, path] : accepted) {
        SCOPED_TRACE(target);
        EXPECT_EQ(apiRequestPath(target, server), path);
    }
    // Each target differs from the server in one respect: host, scheme, a longer host that begins
    // with the same text, port, or a user part. The third would pass a plain prefix comparison,
    // which is why the origin has to be parsed.
    for (const char* target :
         {"https://evil.test/api/me", "http://api.velmora.test/api/me",
          "https://api.velmora.test.evil.test/x", "https://api.velmora.test:8443/x",
          "https://user@api.velmora.test/x"}) {
        SCOPED_TRACE(target);
        EXPECT_THROW(apiRequestPath(target, server), std::invalid_argument);
    }
}

}  // namespace
}  // namespace velmora::velm::application
