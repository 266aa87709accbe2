// List replies read one element at a time: the elements are the ones the whole document holds,
// read from their members as from their trees, and every failure is the one parsing the whole
// body first would report. A list only checked for printing fails in just the same way.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "application/port/list_sink.hpp"
#include "gateway_fixture.hpp"
#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"

namespace velmora::velm::infrastructure::http::testing {
namespace {

using nlohmann::json;

// The value's kind and those of everything in it, in order.
std::string kindsOf(const json& value) {
    // Writes the library's type number, then each inner value's kinds in brackets, so [1,-2] gives
    // "2(6)(5)": an array holding an unsigned and a signed integer.
    std::string kinds = std::to_string(static_cast<int>(value.type()));
    for (const json& inner : value) {
        // Iterating over a scalar yields the scalar itself, so without this test the recursion
        // would never end.
        kinds += value.is_structured() ? "(" + kindsOf(inner) + ")" : "";
    }
    return kinds;
}

std::vector<json> elementsOf(const std::string& body) {
    std::vector<json> elements;
    readListReply(body, [&](const ListElement& element) { elements.push_back(element.tree()); });
    return elements;
}

// What the whole-document parse says of a body that is not JSON.
std::string wholeBodyParseMessage(const std::string& body) {
    try {
        const json whole = json::parse(body);
    } catch (const json::parse_error& error) {
        return std::string("Velmora returned invalid JSON: ") + error.what();
    }
    // Reached only if a test passes a body that is valid JSON, which leaves no message to compare
    // with.
    ADD_FAILURE() << "the body parses";
    return {};
}

std::string failureOf(
    const std::string& body,
    const std::function<void(const json&)>& onElement = [](const json&) {}) {
    try {
        readListReply(body, [&](const ListElement& element) { onElement(element.tree()); });
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error raised";
}

// Counterpart of failureOf for the check that hands out no elements; both use the same text for
// success, so their results can be compared with one table.
std::string checkFailureOf(const std::string& body) {
    try {
        checkListReply(body);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error raised";
}

// Builds a valid list with ids p-0, p-1 and so on. The names contain escaped quotes, and line
// breaks surround the elements, so a reader cannot get by on looking for bare quotes or tight
// commas.
std::string projectList(int count) {
    std::string body = "[";
    for (int i = 0; i < count; ++i) {
        body += (i ? ",\n" : "\n");
        body += R"({"id":"p-)" + std::to_string(i) + R"(","name":"service \")" + std::to_string(i) +
                R"(\"","gitRepositoryEnabled":true,"gitRepositoryStatus":null})";
    }
    return body + "\n]\n";
}

TEST(ListReplyReading, ElementsAreTheWholeDocumentsElements) {
    std::vector<std::string> bodies = {
        "[]",
        " [ ] ",
        R"([1, -2, 18446744073709551615, 2.5e3, true, false, null, "a\u00e9\ud83d\ude00"])",
        R"([0, -0, 17, -17, 0.1, -1E-7, 1e308, 4.9e-324, 999999999999999999, -999999999999999999])",
        R"(["\" \\ \/ \b \f \n \r \t \u0000 \u007F \u0080 \u07ff \u0800 \uFFFF \uDBFF\uDFFF", "é€😀"])",
        "\n[\t{ \"a\" : [ 1 , { } ] , \"a\" : \"last\" } ,\r\n[ ] ]\n",
        R"([{"a":1,"a":2,"b":{"c":[[],{},[{"d":"e"}]]}}, [1, [2, [3]]], {}])",
        R"([{"id":42,"tags":["x",{"y":null}]}, "text", [[["deep"]]]])",
        projectList(300),
        // Each element is read over the one before: members come and go, kinds change under one
        // key, arrays shrink, a repeated key's later value is smaller than its first.
        R"([{"a":"long text beyond any small buffer","b":[1,2,3],"c":{"d":1,"e":2}},
            {"a":7,"b":[{"x":1}],"c":{"e":"two"},"f":true},
            {"b":[],"c":[1],"a":{"k":"v"}},
            {"a":{"k":1,"l":2},"a":{"m":3}},
            {"a\u00e9":"x","a\u00e9":null},
            {},
            {"a":null,"b":[[1,2],[3]],"c":-1},
            {"b":[[4]],"c":1.5}])",
        // Members are looked for where the element before had them: orders change, an element
        // that is no object comes between, members go and come back.
        R"([{"a":1,"b":2},{"b":3,"a":4},5,{"a":6,"b":7},{"a":8},{"b":9,"a":10,"c":11},
            {"c":12,"b":13,"a":14},{"c":15,"c":16},[{"a":17}],{"a":18,"b":19}])",
        // A key expected where the element before had it is compared with the text in place:
        // escaped keys, keys that begin like the expected one, and an expected key whose bytes
        // a different key and what follows it spell out.
        R"([{"a\":":1,"a\\b":2,"abc":3,"a:\n":4},
            {"a":"x","a\\b":5,"ab":6,"a":
"y"},
            {"a\u0062c":7,"abcd":8,"a\"":9,"a\\":10},
            {"abc":11,"ab":12,"a\\":13}])",
    };
    // Escapes and non-ASCII text at every offset within the bytes a string is scanned by.
    std::string shifted = "[";
    for (std::size_t before = 0; before < 18; ++before) {
        shifted += "\"" + std::string(before, 'a') + R"(\"\u00e9\\)" + "\xC3\xA9" +
                   std::string(20 - before, 'b') + "\",";
    }
    bodies.push_back(shifted + "0]");
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 60));
        const json whole = json::parse(body);
        const json elements(elementsOf(body));
        EXPECT_EQ(elements, whole);
        // The same kinds too: equal numbers of other kinds would decode differently.
        EXPECT_EQ(kindsOf(elements), kindsOf(whole));
    }
}

// The library's message tells where the parse failed, so an element reader must report positions
// counted from the start of the whole body, not from the current element.
TEST(ListReplyReading, BodyTurningInvalidAnywhereGivesTheWholeBodysMessage) {
    const std::string body = projectList(5000);
    // Searches from the halfway point and steps three letters into the word "service", so the cut
    // falls inside a string far from either end of the body.
    const std::size_t middleOfAString = body.find("service", body.size() / 2) + 3;
    struct Cut {
        const char* name;
        std::string body;
    };
    // Several rows stay valid until after the last element, so the fault shows only once every
    // element has been read. The white space row closes the string first, leaving an unfinished
    // object followed by 300 blanks.
    const Cut cuts[] = {
        {"first byte", "x" + body.substr(1)},
        {"cut in the middle of a string", body.substr(0, middleOfAString)},
        {"control byte in the middle of a string",
         body.substr(0, middleOfAString) + '\x01' + body.substr(middleOfAString)},
        {"comma after the last element", body.substr(0, body.rfind(']')) + ",]"},
        {"cut after the last element", body.substr(0, body.rfind(']'))},
        {"cut, then white space",
         body.substr(0, middleOfAString + 2) + "\"" + std::string(300, ' ')},
        {"trailing garbage", body + "x"},
        {"white space, then garbage", std::string(200, '\n') + body + std::string(200, ' ') + "x"},
        {"a second document", body + "[]"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        EXPECT_EQ(failureOf(cut.body), wholeBodyParseMessage(cut.body));
        EXPECT_EQ(checkFailureOf(cut.body), wholeBodyParseMessage(cut.body));
    }
    // The unedited body passes, so the failures above come from the edits alone.
    EXPECT_EQ(checkFailureOf(body), "no error raised");
}

TEST(ListReplyReading, FailuresComeInTheWholeBodysOrder) {
    // One level more than allowed, with matching brackets, so depth is the only thing wrong with
    // it.
    const std::string deep =
        std::string(kMaxReplyNesting + 1, '[') + std::string(kMaxReplyNesting + 1, ']');
    const std::string nestingMessage =
        "Velmora returned invalid JSON: nesting deeper than 512 levels";
    const std::string arrayMessage = "Velmora API returned an object where an array was expected";
    // Rejects both 2 and 3, so the message reveals which of them was reported.
    const auto rejectSecond = [](const json& element) {
        if (element == 2 || element == 3) {
            throw std::runtime_error("element " + element.dump());
        }
    };
    struct Case {
        const char* name;
        std::string body;
        std::string message;
    };
    // The rows fix which failure wins. Too deep nesting beats a syntax error, even one that stands
    // earlier in the body; a syntax error beats the wrong shape and also an element rejected
    // before it. An empty body is reported as not being an array, not as invalid JSON.
    const Case cases[] = {
        {"deep nesting", deep, nestingMessage},
        {"deep nesting inside an element", "[1," + deep + "]", nestingMessage},
        {"deep nesting after a syntax error", "[1,}" + deep, nestingMessage},
        {"syntax error after a rejected element", "[1,2,3,}", wholeBodyParseMessage("[1,2,3,}")},
        {"an object is not a list", R"({"items":[1,2]})", arrayMessage},
        {"nor is a number", "42", arrayMessage},
        {"nor an empty body", "", arrayMessage},
        {"invalid JSON before the shape", "{]", wholeBodyParseMessage("{]")},
        {"the first rejected element", "[1,2,3]", "element 2"},
        {"nesting just within the limit",
         std::string(kMaxReplyNesting, '[') + std::string(kMaxReplyNesting, ']'),
         "no error raised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In "[1,2,3,}" the element 2 would be rejected, yet the syntax error behind it must be
        // the one reported.
        EXPECT_EQ(failureOf(c.body, rejectSecond), c.message);
        // Checking reads no element, so none is rejected.
        EXPECT_EQ(checkFailureOf(c.body), c.message == "element 2" ? "no error raised" : c.message);
    }
}

TEST(ListReplyReading, NoElementIsHandedOverAfterARejectedOne) {
    std::vector<json> seen;
    // The returned message is ignored; failureOf is used here to swallow the exception.
    failureOf("[1,2,3,4]", [&](const json& element) {
        // Recorded before the throw, so the rejected 2 is expected in the list and 3 and 4 are
        // not.
        seen.push_back(element);
        if (element == 2) {
            throw std::runtime_error("rejected");
        }
    });
    EXPECT_EQ(seen, (std::vector<json>{1, 2}));
}

// A long list is checked on another thread while it is read, and what the check leaves to the
// library is read by the library from where the quick reading stopped: every element is handed
// over once, in order, none after a rejected one, and failures keep the whole body's order.
TEST(ListReplyReading, ALongListReadWhileCheckedFailsAsAShortOneDoes) {
    // Well past the size from which the check goes beside the reading.
    const auto numbers = [](int count, const std::string& after) {
        std::string body = "[";
        for (int i = 0; i < count; ++i) {
            body += std::to_string(i) + ",";
        }
        return body + after;
    };
    constexpr int kCount = 80000;
    // 19 digits: more than the check takes as plain, so the library reads on from there.
    const std::string big = "12345678901234567890";
    struct Case {
        const char* name;
        std::string body;
        int rejected;  // -1: none
        std::string message;
    };
    const Case cases[] = {
        {"whole", numbers(kCount, "0]"), -1, "no error raised"},
        {"a rejected element", numbers(kCount, "0]"), 30000, "element 30000"},
        {"a rejected element, then invalid JSON", numbers(kCount, "}"), 30000,
         wholeBodyParseMessage(numbers(kCount, "}"))},
        {"invalid JSON far in", numbers(kCount, "}"), -1,
         wholeBodyParseMessage(numbers(kCount, "}"))},
        {"a rejected element, then what the library reads", numbers(kCount, big + "]"), 30000,
         "element 30000"},
        {"the library reads on from the middle",
         numbers(kCount / 2, big + "," + numbers(kCount / 2, "0]").substr(1)), -1,
         "no error raised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<json> seen;
        const std::string message = failureOf(c.body, [&](const json& element) {
            seen.push_back(element);
            if (element == c.rejected) {
                throw std::runtime_error("element " + element.dump());
            }
        });
        EXPECT_EQ(message, c.message);
        if (c.message.find("invalid JSON") != std::string::npos) {
            continue;  // what was handed over before the failure is of no account
        }
        std::vector<json> expected;
        const json whole = json::parse(c.body);
        for (const json& element : whole) {
            expected.push_back(element);
            if (element == c.rejected) {
                break;
            }
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST(ListReplyReading, LengthEstimateCoversAnEvenListAndStaysBounded) {
    // For lists of similar elements the estimate may not fall short and may exceed the count by a
    // fifth plus 2: 5000 elements allow at most 6002.
    for (const int count : {2, 40, 5000, 60000}) {
        SCOPED_TRACE(count);
        const std::size_t estimate = estimatedListLength(projectList(count));
        EXPECT_GE(estimate, static_cast<std::size_t>(count));
        EXPECT_LE(estimate, static_cast<std::size_t>(count) * 6 / 5 + 2);
    }
    // A list with a single element is expected to give 0, and the comma inside its string must not
    // be counted.
    EXPECT_EQ(estimatedListLength("[{\"id\":\"a,b\"}]"), 0u);
    std::string shortThenLong = "[";
    // The many short elements at the front suggest a far longer list than there is. The body has
    // 1080004 bytes, so the estimate must stop at 135001, an eighth of the size plus one, although
    // the list has only 40001 elements.
    for (int i = 0; i < 40000; ++i) {
        shortThenLong += "1,";
    }
    shortThenLong += '"' + std::string(1000000, 'x') + "\"]";
    EXPECT_EQ(estimatedListLength(shortThenLong), shortThenLong.size() / 8 + 1);
}

TEST_F(GatewayTest, WhiteSpaceAroundAReplyIsNotPartOfItsMessages) {
    const std::string user = R"({"id":"u-1","name":"Ada"})";
    const std::string padding(100000, ' ');
    script->reply(200, "\r\n" + user + padding);
    EXPECT_EQ(gateway.auth().getCurrentUser().value.name, "Ada");
    // The same object serves as a project here, in a list with white space after the closing
    // bracket.
    script->reply(200, "[" + user + "]\n" + padding);
    EXPECT_EQ(gateway.projects().listProjects().value.at(0).id, "u-1");

    // The first ten characters end within the id's value, so the string is never closed and the
    // blanks after it belong to that string.
    const std::string truncated = "\n" + user.substr(0, 10) + padding;
    script->reply(200, truncated);
    try {
        gateway.auth().getCurrentUser();
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
        // The expected text comes from the body exactly as sent, with its leading line break and
        // its padding.
        EXPECT_EQ(error.what(), wholeBodyParseMessage(truncated));
    }
}

TEST_F(GatewayTest, ListRepliesKeepTheirBodyAndDecodeEachElement) {
    const std::string body = projectList(2000);
    script->reply(200, body);
    const auto projects = gateway.projects().listProjects();
    // Ends the test on a wrong size, before the entries are indexed.
    ASSERT_EQ(projects.value.size(), 2000u);
    // The escaped quotes of the body must arrive as plain quotes in the record.
    EXPECT_EQ(projects.value[1234].name, "service \"1234\"");
    EXPECT_TRUE(projects.value[1234].gitRepositoryEnabled);
    EXPECT_EQ(projects.value[1234].gitRepositoryStatus, std::nullopt);
    // The raw text matches byte for byte, including the line breaks between elements and at the
    // end.
    EXPECT_EQ(projects.rawJson, body);
}

using ProjectSink = application::port::GatheringSink<records::Project>;

TEST_F(GatewayTest, AListReadIntoASinkHandsEachRecordOver) {
    const std::string body = projectList(2000);
    ProjectSink sink;
    script->reply(200, body);
    EXPECT_EQ(gateway.projects().listProjects(sink), body);
    ASSERT_EQ(sink.records.size(), 2000u);
    EXPECT_EQ(sink.records[1234].name, "service \"1234\"");

    // An element that is no project fails the call as decoding it whole would.
    script->reply(200, R"([{"id":"p-1","name":"a"},{"gitRepositoryEnabled":"yes"}])");
    EXPECT_THROW(gateway.projects().listProjects(sink), std::exception);
}

TEST_F(GatewayTest, AListWantedForPrintingIsCheckedButNotDecoded) {
    // Elements that are no projects: decoding would refuse them, printing takes them as they are.
    const std::string body = R"([{"name":1},2])";
    ProjectSink sink(false);
    script->reply(200, body);
    EXPECT_EQ(gateway.projects().listProjects(sink), body);
    EXPECT_TRUE(sink.records.empty());

    const std::string notAList = R"({"items":[]})";
    script->reply(200, notAList);
    EXPECT_THROW(gateway.projects().listProjects(sink), std::runtime_error);
}

// An element read from its members as read decodes as its tree does: the same record, or the
// same failure.
TEST(ListReplyReading, MembersAsReadDecodeAsTheElementsTree) {
    const std::string elements[] = {
        R"({"id":"p-1","name":"plain","gitRepositoryEnabled":true,"repositoryId":null})",
        R"({"id":42,"name":{"b":1,"a":[true,null]},"gitRepositoryStatus":-1.5e3})",
        R"({"id":"first","id":"last","name":"a\"b\u00e9\n","gitRepositoryInitialized":false})",
        R"({"na\u006de":"escaped key","id":"x"})",
        R"({"gitRepositoryEnabled":"yes"})",
        R"({"gitRepositoryEnabled":null})",
        R"({"gitRepositoryEnabled":1})",
        R"({})",
        R"(["not an object"])",
        R"("text")",
    };
    const auto decoded = [](const auto& decode) {
        try {
            const records::Project project = decode();
            return json{project.id,
                        project.name,
                        project.repositoryId.value_or("-"),
                        project.gitRepositoryStatus.value_or("-"),
                        project.gitRepositoryEnabled,
                        project.gitRepositoryInitialized}
                .dump();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    };
    for (const std::string& element : elements) {
        SCOPED_TRACE(element);
        std::vector<std::string> asRead;
        bool plain = false;
        readListReply("[" + element + "]", [&](const ListElement& read) {
            plain = read.isPlainObject();
            asRead.push_back(decoded([&] { return decodeElement(read, decodeProject); }));
        });
        ASSERT_EQ(asRead.size(), 1u);
        EXPECT_EQ(asRead.front(), decoded([&] { return decodeProject(json::parse(element)); }));
        // Only an object without escaped keys is read from its members.
        EXPECT_EQ(plain, element.front() == '{' && element.find("\\u006d") == std::string::npos);
    }
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http::testing
