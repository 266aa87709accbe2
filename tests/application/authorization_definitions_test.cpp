/*
 * Checks the way from definition text to a draft that fits the catalogue.
 * readAuthorizationDefinition yields a JSON object from stdin or a file, roleDraftFromJson and
 * grantDraftFromJson check its shape, and checkRoleDraft and checkGrantDraft compare the draft
 * with the catalogue's resource types and permissions. Bad input is reported as
 * std::invalid_argument with a message the tests compare, while a file that can't be opened gives
 * std::runtime_error.
 */
#include "application/authorization_definitions.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "application/authorization_test_support.hpp"

namespace velmora::velm::application {
namespace {

using nlohmann::json;

// Only the first colon separates, so an id may contain colons itself: "project:abc:def" gives
// PROJECT and "abc:def". An empty part on either side is refused, and the second argument becomes
// the option name in the message.
TEST(ParseTypedId, SplitsAtFirstColonAndUpperCasesType) {
    const TypedId resource = parseTypedId("project:abc:def", "resource");
    EXPECT_EQ(resource.type, "PROJECT");
    EXPECT_EQ(resource.id, "abc:def");
    for (const char* bad : {":abc", "project:", "project", ""}) {
        try {
            parseTypedId(bad, "scope");
            // Without this line a bad text that parses without an error would let the test pass.
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "--scope must use TYPE:ID") << bad;
        }
    }
}

// Returns the message of an std::invalid_argument, or "" when the action succeeds, so comparing
// with "" asserts success. Any other exception type escapes and fails the test.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "";
}

TEST(RoleDraftFromJson, RejectsEachRuleWithItsMessage) {
    struct Case {
        const char* definition;
        const char* message;
    };
    // Each definition breaks a single rule, so the message shows that this rule was the one
    // applied. The last value, 4294967296, is a whole number but is 2^32: cut down to 32 bits it
    // would turn into 0, so it has to be refused instead.
    const std::vector<Case> cases = {
        {R"({"name":3,"permissions":["a"],"assignableScopeTypes":["P"]})", "name must be a string"},
        {R"({"description":[],"permissions":["a"],"assignableScopeTypes":["P"]})",
         "description must be a string"},
        {R"({"assignableScopeTypes":["P"]})", "permissions must be a non-empty string array"},
        {R"({"permissions":[],"assignableScopeTypes":["P"]})",
         "permissions must be a non-empty string array"},
        {R"({"permissions":"a","assignableScopeTypes":["P"]})",
         "permissions must be a non-empty string array"},
        {R"({"permissions":["a",""],"assignableScopeTypes":["P"]})",
         "permissions must contain non-empty strings"},
        {R"({"permissions":["a",1],"assignableScopeTypes":["P"]})",
         "permissions must contain non-empty strings"},
        {R"({"permissions":["a"]})", "assignableScopeTypes must be a non-empty string array"},
        {R"({"permissions":["a"],"assignableScopeTypes":[null]})",
         "assignableScopeTypes must contain non-empty strings"},
        {R"({"permissions":["a"],"assignableScopeTypes":["P"],"expectedVersion":3.5})",
         "expectedVersion must be an integer"},
        {R"({"permissions":["a"],"assignableScopeTypes":["P"],"expectedVersion":"3"})",
         "expectedVersion must be an integer"},
        {R"({"permissions":["a"],"assignableScopeTypes":["P"],"expectedVersion":4294967296})",
         "expectedVersion must be an integer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { roleDraftFromJson(json::parse(c.definition)); }), c.message)
            << c.definition;
    }
}

// A null name counts as absent and becomes "". The repeated "a" is dropped and the first order
// kept. Scope types keep their case at this stage; checkRoleDraft upper-cases them later. A
// negative expectedVersion is accepted, unlike a grant's expectedRevision.
TEST(RoleDraftFromJson, DropsRepeatsAndKeepsOptionalFields) {
    const auto draft = roleDraftFromJson(
        json::parse(R"({"name":null,"description":"d","permissions":["a","b","a"],)"
                    R"("assignableScopeTypes":["project"],"expectedVersion":-2})"));
    EXPECT_EQ(draft.name, "");
    EXPECT_EQ(draft.description, "d");
    EXPECT_EQ(draft.permissions, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(draft.assignableScopeTypes, (std::vector<std::string>{"project"}));
    EXPECT_EQ(draft.expectedVersion, -2);
    EXPECT_FALSE(roleDraftFromJson(json::parse(R"({"permissions":["a"],)"
                                               R"("assignableScopeTypes":["P"],)"
                                               R"("expectedVersion":null})"))
                     .expectedVersion);
}

// Left without its closing brace, so that a case can append further fields and the brace.
constexpr char kGrantBase[] =
    R"({"principalType":"user","principalId":"u-1","roleId":"Viewer","scopeType":"project",)"
    R"("scopeId":"p-1")";

TEST(GrantDraftFromJson, RejectsEachRuleWithItsMessage) {
    struct Case {
        std::string definition;
        const char* message;
    };
    // The fields are checked in the order principalType, principalId, roleId, scopeType, scopeId,
    // and the first problem is reported: the first definition lacks roleId as well, yet the
    // message names principalType. Absent, null and empty values are "required"; other types "must
    // be a string". expiresAt may be left out, but not given as empty text.
    const std::vector<Case> cases = {
        {R"({"principalId":"u"})", "principalType is required"},
        {R"({"principalType":"","principalId":"u"})", "principalType is required"},
        {R"({"principalType":1})", "principalType must be a string"},
        {R"({"principalType":"USER","principalId":null})", "principalId is required"},
        {R"({"principalType":"USER","principalId":"u","roleId":false})", "roleId must be a string"},
        {R"({"principalType":"USER","principalId":"u","roleId":"r"})", "scopeType is required"},
        {R"({"principalType":"USER","principalId":"u","roleId":"r","scopeType":"P"})",
         "scopeId is required"},
        {std::string(kGrantBase) + R"(,"expiresAt":""})", "expiresAt is required"},
        {std::string(kGrantBase) + R"(,"expiresAt":5})", "expiresAt must be a string"},
        {std::string(kGrantBase) + R"(,"expectedRevision":-1})",
         "expectedRevision must be a non-negative integer"},
        {std::string(kGrantBase) + R"(,"expectedRevision":1.5})",
         "expectedRevision must be a non-negative integer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { grantDraftFromJson(json::parse(c.definition)); }), c.message)
            << c.definition;
    }
}

TEST(GrantDraftFromJson, UpperCasesTypesAndKeepsOptionalFields) {
    const auto draft = grantDraftFromJson(json::parse(
        std::string(kGrantBase) + R"(,"expiresAt":"2027-01-01T00:00:00Z","expectedRevision":0})"));
    // Only the two types are upper-cased; the role id "Viewer" stays as written. Revision 0 must
    // arrive as a value, not as an absent field.
    EXPECT_EQ(draft, (records::GrantDraft{"USER", "u-1", "Viewer", "PROJECT", "p-1",
                                          "2027-01-01T00:00:00Z", 0}));
}

TEST(CatalogueChecks, ResourceTypesAndPermissionsMustBeKnown) {
    const auto catalog = testing::sampleCatalog();
    // Not const, because checkRoleDraft rewrites the scope types in place to the catalogue's
    // upper-case form.
    records::RoleDraft draft{"n", "", {"project.read"}, {"project", "Workspace"}, std::nullopt};
    checkRoleDraft(draft, catalog);
    EXPECT_EQ(draft.assignableScopeTypes, (std::vector<std::string>{"PROJECT", "WORKSPACE"}));

    records::RoleDraft badScope{"n", "", {"project.read"}, {"team"}, std::nullopt};
    EXPECT_EQ(failureOf([&] { checkRoleDraft(badScope, catalog); }),
              "unknown authorization resource type: TEAM");
    // Permissions are compared with their case: "project.read" passes and "Project.Read" doesn't,
    // whereas scope types are upper-cased first.
    records::RoleDraft badPermission{"n", "", {"project.read", "Project.Read"}, {"PROJECT"}, {}};
    EXPECT_EQ(failureOf([&] { checkRoleDraft(badPermission, catalog); }),
              "unknown authorization permission: Project.Read");

    const records::GrantDraft group{"GROUP", "g", "r", "PROJECT", "p", {}, {}};
    EXPECT_EQ(failureOf([&] { checkGrantDraft(group, catalog); }),
              "principalType must be USER or TEAM");
    // PIPELINE does occur in the sample catalogue, as the type of the "pipeline.run" permission,
    // but not in resourceTypes, and only that list decides.
    const records::GrantDraft pipeline{"TEAM", "t", "r", "PIPELINE", "p", {}, {}};
    EXPECT_EQ(failureOf([&] { checkGrantDraft(pipeline, catalog); }),
              "unknown authorization resource type: PIPELINE");
    EXPECT_EQ(failureOf([&] {
                  checkGrantDraft({"USER", "u", "r", "ORGANIZATION", "o", {}, {}}, catalog);
              }),
              "");
}

TEST(ReadAuthorizationDefinition, ReadsStdinOrFileAndRejectsNonObjects) {
    std::istringstream in(R"({"a":1})");
    EXPECT_EQ(readAuthorizationDefinition("-", in), json::parse(R"({"a":1})"));

    // The process id keeps test processes that run at the same time from sharing one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velm-definition-" + std::to_string(::getpid()) + ".json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << R"({"b":[1]})";
    std::istringstream unused;
    EXPECT_EQ(readAuthorizationDefinition(path.string(), unused), json::parse(R"({"b":[1]})"));
    // Removing the file also sets up the next check, which uses the same path as a missing file.
    std::filesystem::remove(path);
    try {
        readAuthorizationDefinition(path.string(), unused);
        ADD_FAILURE() << "missing file was read";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open file: " + path.string());
    }

    std::istringstream array("[1]");
    EXPECT_EQ(failureOf([&] { readAuthorizationDefinition("-", array); }),
              "authorization definition must be a JSON object");
    std::istringstream broken("{");
    // rfind with position 0 tests for a prefix. The rest of the message comes from the JSON parser
    // and isn't pinned down. As failureOf catches only std::invalid_argument, this also shows that
    // the parser's own exception type is converted.
    EXPECT_EQ(failureOf([&] {
                  readAuthorizationDefinition("-", broken);
              }).rfind("cannot parse authorization definition: ", 0),
              0u);
}

}  // namespace
}  // namespace velmora::velm::application
