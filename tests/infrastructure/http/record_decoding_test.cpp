// The reading rules: lenient text, strict numbers and flags, the two kinds of record lists, and
// the optional fields that stay absent without error.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/http/access_json.hpp"
#include "infrastructure/http/auth_json.hpp"
#include "infrastructure/http/deployment_json.hpp"
#include "infrastructure/http/group_json.hpp"
#include "infrastructure/http/pipeline_json.hpp"
#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/registry_json.hpp"
#include "infrastructure/http/run_json.hpp"
#include "infrastructure/http/workspace_json.hpp"

namespace velmora::velm::infrastructure::http {
namespace {

using nlohmann::json;

struct DecodeCase {
    const char* name;
    const char* reply;
    std::function<void(const json&)> check;
};

const DecodeCase kDecodes[] = {
    // Text is lenient.
    {"number id becomes its text", R"({"id":42,"name":"w"})",
     [](const json& v) { EXPECT_EQ(decodeWorkspace(v).id, "42"); }},
    {"null and missing text are empty", R"({"id":"w1","name":null})",
     [](const json& v) {
         const auto workspace = decodeWorkspace(v);
         EXPECT_EQ(workspace.name, "");
         EXPECT_EQ(workspace.slug, "");
     }},
    {"object text is its compact JSON", R"({"role": {"b": [1, true], "a": "x"}})",
     [](const json& v) { EXPECT_EQ(decodeWorkspace(v).role, R"({"a":"x","b":[1,true]})"); }},
    {"boolean text", R"({"name":true})",
     [](const json& v) { EXPECT_EQ(decodeUser(v).name, "true"); }},
    {"text of a non-object reply is empty", R"("just text")",
     [](const json& v) { EXPECT_EQ(decodeUser(v), records::User{}); }},
    {"non-ASCII text kept", R"({"name":"J\u00fcrgen \ud83d\ude00"})",
     [](const json& v) { EXPECT_EQ(decodeUser(v).name, "Jürgen 😀"); }},
    // Optional text: empty means absent.
    {"empty repository id is absent", R"({"repositoryId":""})",
     [](const json& v) { EXPECT_FALSE(decodeProject(v).repositoryId.has_value()); }},
    {"number repository id", R"({"repositoryId":7})",
     [](const json& v) { EXPECT_EQ(decodeProject(v).repositoryId, "7"); }},
    {"grant expiry null is absent", R"({"expiresAt":null,"revokedAt":"2024"})",
     [](const json& v) {
         const auto grant = decodeGrant(v);
         EXPECT_FALSE(grant.expiresAt.has_value());
         EXPECT_EQ(grant.revokedAt, "2024");
     }},
    // Numbers and flags.
    {"missing flag is false", R"({"id":"w"})",
     [](const json& v) { EXPECT_FALSE(decodeWorkspace(v).personal); }},
    {"numbers convert plainly", R"({"memberCount":3.9})",
     [](const json& v) { EXPECT_EQ(decodeTeam(v).memberCount, 3u); }},
    {"int32 takes a boolean", R"({"version":true})",
     [](const json& v) { EXPECT_EQ(decodeRole(v).version, 1); }},
    {"largest uint64", R"({"quotaBytes":18446744073709551615})",
     [](const json& v) { EXPECT_EQ(decodeRegistry(v).quotaBytes, 18446744073709551615u); }},
    {"double field", R"({"successRate":0.25,"totalPipelines":4})",
     [](const json& v) {
         EXPECT_DOUBLE_EQ(decodeDashboardStats(v).successRate, 0.25);
         EXPECT_EQ(decodeDashboardStats(v).totalPipelines, 4u);
     }},
    {"challenge defaults", R"({})",
     [](const json& v) {
         const auto challenge = decodeBrowserLoginChallenge(v);
         EXPECT_EQ(challenge.expiresInSeconds, 0);
         EXPECT_EQ(challenge.pollIntervalSeconds, 1);
     }},
    // Text lists keep only strings.
    {"text list skips non-strings", R"({"permissions":["a",3,null,"b"]})",
     [](const json& v) {
         EXPECT_EQ(decodeRole(v).permissions, (std::vector<std::string>{"a", "b"}));
     }},
    {"text list that is not an array", R"({"permissions":"a"})",
     [](const json& v) { EXPECT_TRUE(decodeRole(v).permissions.empty()); }},
    {"image tags of a non-object image", R"({"images":["x",{"tags":["v1"]}]})",
     [](const json& v) {
         const auto result = decodeRegistryCleanupResult(v);
         ASSERT_EQ(result.images.size(), 2u);
         EXPECT_TRUE(result.images[0].tags.empty());
         EXPECT_EQ(result.images[1].tags, std::vector<std::string>{"v1"});
     }},
    // Array lists ignore anything but an array.
    {"array list that is an object", R"({"variables":{"a":{"name":"A"}}})",
     [](const json& v) { EXPECT_TRUE(decodeVariableGroup(v).variables.empty()); }},
    {"array list elements in order", R"({"variables":[{"name":"A"},{"name":"B"}]})",
     [](const json& v) {
         const auto group = decodeVariableGroup(v);
         ASSERT_EQ(group.variables.size(), 2u);
         EXPECT_EQ(group.variables[1].name, "B");
     }},
    // Walked lists follow the JSON library's iteration.
    {"walked list of an object takes values in key order",
     R"({"entries":{"z":{"name":"last"},"a":{"name":"first"}}})",
     [](const json& v) {
         const auto tree = decodeRepositoryTree(v);
         ASSERT_EQ(tree.entries.size(), 2u);
         EXPECT_EQ(tree.entries[0].name, "first");
         EXPECT_EQ(tree.entries[1].name, "last");
     }},
    {"walked list of null is empty", R"({"entries":null})",
     [](const json& v) { EXPECT_TRUE(decodeRepositoryTree(v).entries.empty()); }},
    {"walked list of a scalar is one element", R"({"outputs":"x"})",
     [](const json& v) {
         const auto action = decodeAction(v);
         ASSERT_EQ(action.outputs.size(), 1u);
         EXPECT_EQ(action.outputs[0], records::ActionOutput{});
     }},
    // Optional numbers that stay absent without error.
    {"size",
     R"({"entries":[{"size":12.5},{"size":-1},{"size":0},{"size":"9"},{"size":null},{"size":77}]})",
     [](const json& v) {
         const auto entries = decodeRepositoryTree(v).entries;
         ASSERT_EQ(entries.size(), 6u);
         EXPECT_FALSE(entries[0].size.has_value());
         EXPECT_FALSE(entries[1].size.has_value());
         EXPECT_EQ(entries[2].size, 0u);
         EXPECT_FALSE(entries[3].size.has_value());
         EXPECT_FALSE(entries[4].size.has_value());
         EXPECT_EQ(entries[5].size, 77u);
     }},
    {"execution number as text is absent", R"({"executionNumber":"12"})",
     [](const json& v) { EXPECT_FALSE(decodeExecution(v).executionNumber.has_value()); }},
    {"execution number integer", R"({"executionNumber":12})",
     [](const json& v) { EXPECT_EQ(decodeExecution(v).executionNumber, 12); }},
    {"execution number beyond int32 is absent", R"({"executionNumber":4294967296})",
     [](const json& v) { EXPECT_FALSE(decodeExecution(v).executionNumber.has_value()); }},
    {"execution of a non-object", R"([1])",
     [](const json& v) { EXPECT_EQ(decodeExecution(v), records::Execution{}); }},
    // JSON text fields.
    {"target configuration compact", R"({"configuration": {"b": 1, "a": [ ]}})",
     [](const json& v) {
         EXPECT_EQ(decodeDeploymentTarget(v).configuration, R"({"a":[],"b":1})");
     }},
    {"target configuration default", R"({"id":"t"})",
     [](const json& v) { EXPECT_EQ(decodeDeploymentTarget(v).configuration, "{}"); }},
    // Nested reads.
    {"editor state reads the source member",
     R"({"revision":2,"source":{"validSource":"v","draftSource":"","status":"ok"},"commitSha":"c","dirty":true,"diagnostics":[{"code":"E1","startLine":3}]})",
     [](const json& v) {
         const auto state = decodePipelineEditorState(v);
         EXPECT_EQ(state.revision, 2u);
         EXPECT_EQ(state.validSource, "v");
         EXPECT_FALSE(state.draftSource.has_value());
         EXPECT_EQ(state.status, "ok");
         EXPECT_EQ(state.commitSha, "c");
         EXPECT_TRUE(state.dirty);
         ASSERT_EQ(state.diagnostics.size(), 1u);
         EXPECT_EQ(state.diagnostics[0].startLine, 3);
     }},
    {"pull request detail", R"({"id":"p","number":12,"title":"t","diff":"+a"})",
     [](const json& v) {
         const auto detail = decodePullRequestDetail(v);
         EXPECT_EQ(detail.number, 12);
         EXPECT_EQ(detail.title, "t");
         EXPECT_EQ(detail.diff, "+a");
     }},
    {"registry token secret only when sent", R"({"id":"k","secret":"s3"})",
     [](const json& v) {
         EXPECT_EQ(decodeRegistryToken(v).secret, "s3");
         EXPECT_FALSE(decodeRegistryToken(json::object()).secret.has_value());
     }},
};

TEST(RecordDecoding, ReadingRules) {
    for (const DecodeCase& decode : kDecodes) {
        SCOPED_TRACE(decode.name);
        decode.check(json::parse(decode.reply));
    }
}

struct DecodeFailureCase {
    const char* name;
    const char* reply;
    std::function<void(const json&)> decode;
    const char* message;
};

const DecodeFailureCase kFailures[] = {
    {"flag sent as text", R"({"personal":"true"})", [](const json& v) { decodeWorkspace(v); },
     "[json.exception.type_error.302] type must be boolean, but is string"},
    {"flag sent as null", R"({"archived":null})", [](const json& v) { decodeRole(v); },
     "[json.exception.type_error.302] type must be boolean, but is null"},
    {"number sent as text", R"({"memberCount":"3"})", [](const json& v) { decodeTeam(v); },
     "[json.exception.type_error.302] type must be number, but is string"},
    {"number sent as null", R"({"revision":null})", [](const json& v) { decodeGrant(v); },
     "[json.exception.type_error.302] type must be number, but is null"},
    {"uint64 does not take a boolean", R"({"quotaBytes":true})",
     [](const json& v) { decodeRegistry(v); },
     "[json.exception.type_error.302] type must be number, but is boolean"},
    {"number of a non-object", R"([1,2])", [](const json& v) { decodeTeam(v); },
     "[json.exception.type_error.306] cannot use value() with array"},
    {"flag of a string reply", R"("x")", [](const json& v) { decodeWorkspace(v); },
     "[json.exception.type_error.306] cannot use value() with string"},
    {"text list of a non-object", R"(null)", [](const json& v) { decodeRolePreview(v); },
     "[json.exception.type_error.306] cannot use value() with null"},
    {"walked list of a non-object", R"(3)", [](const json& v) { decodeRepositoryTree(v); },
     "[json.exception.type_error.306] cannot use value() with number"},
    {"editor without source", R"({"revision":1})",
     [](const json& v) { decodePipelineEditorState(v); },
     "[json.exception.out_of_range.403] key 'source' not found"},
    {"editor of a non-object", R"([])", [](const json& v) { decodePipelineEditorState(v); },
     "[json.exception.type_error.304] cannot use at() with array"},
    {"list element of the wrong type", R"({"decisions":[{"allowed":1}]})",
     [](const json& v) { decodeCapabilities(v); },
     "[json.exception.type_error.302] type must be boolean, but is number"},
    {"fraction beyond uint64", R"({"sizeBytes":1e30})",
     [](const json& v) { decodeRegistryArtifact(v); },
     "Velmora API returned an out-of-range number for \"sizeBytes\""},
    {"negative fraction for int32", R"({"files":-3e12})",
     [](const json& v) { decodeTestReport(v); },
     "Velmora API returned an out-of-range number for \"files\""},
};

TEST(RecordDecoding, WrongTypesFailWithTheJsonLibrarysMessage) {
    for (const DecodeFailureCase& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        const json value = json::parse(failure.reply);
        try {
            failure.decode(value);
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), std::string(failure.message));
        }
    }
}

TEST(RequestRecords, BodiesSendNullForAbsentValues) {
    records::GrantDraft grant;
    grant.expiresAt = "2030-01-01";
    EXPECT_EQ(
        encodeGrantDraft(grant).dump(),
        R"({"expectedRevision":null,"expiresAt":"2030-01-01","principalId":"","principalType":"","roleId":"","scopeId":"","scopeType":""})");
    EXPECT_EQ(
        encodeRoleDraft({}).dump(),
        R"({"assignableScopeTypes":[],"description":"","expectedVersion":null,"name":"","permissions":[]})");
    records::RegistryUpdate update;
    update.quotaExceededPolicy = "block";
    EXPECT_EQ(encodeRegistryUpdate(update).dump(), R"({"quotaExceededPolicy":"block"})");
    records::ProjectUpdate project;
    project.description = "";
    project.requireOrvikFindingsResolved = true;
    project.prValidationPipelineId = "pl";
    EXPECT_EQ(
        encodeProjectUpdate(project).dump(),
        R"({"description":"","prValidationPipelineId":"pl","requireOrvikFindingsResolved":true})");
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http
