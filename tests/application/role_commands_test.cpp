/*
 * Runs the role commands inside a harness with a mocked gateway and compares the printed text and
 * the reported failure. The organization selector is resolved first through listOrganizations;
 * show, update, duplicate and delete then find the role with listRoles and go on with its full ID.
 * Preview, create and update also turn a JSON definition into a normalised draft and check it
 * against the catalogue. Expectations must be set before the command runs, and one RoleFixture
 * serves one run.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "application/authorization_test_support.hpp"
#include "application/support/mock_access_gateway.hpp"
#include "application/support/mock_workspace_gateway.hpp"

namespace velmora::velm::application {
namespace {

using ::testing::_;
using testing::ApplicationHarness;
using ::testing::InSequence;
using Gateway = testing::MockGateways<testing::MockWorkspaceGateway, testing::MockAccessGateway>;
using ::testing::Return;
using testing::sampleRole;
using testing::signIn;
using ::testing::Throw;

// The definition repeats project.read, writes its scope type in lower case and has no name. Create
// takes the name from its operand, update from the current role.
constexpr char kDefinition[] =
    R"({"description":"Ships","permissions":["project.read","project.write","project.read"],)"
    R"("assignableScopeTypes":["project"]})";

// What kDefinition must become: the second project.read is dropped and project turns into PROJECT.
// The name and the version stay unset, so tests copy this draft and fill in what their command
// adds.
const records::RoleDraft kExpectedDraft{
    "", "Ships", {"project.read", "project.write"}, {"PROJECT"}, std::nullopt};

// The constructor expects exactly one organization lookup. A second run on the same fixture would
// exceed it, so tests that run two commands build two fixtures.
struct RoleFixture {
    ApplicationHarness harness;
    Gateway* gateway = nullptr;

    RoleFixture() {
        signIn(harness, std::nullopt);
        gateway = &harness.addGateway<Gateway>();
        EXPECT_CALL(*gateway, listOrganizations()).WillOnce(Return(testing::sampleOrganizations()));
    }
    // The argument org-1 also checks that the selector acme was turned into an ID before the roles
    // are listed.
    void expectRoles() {
        EXPECT_CALL(*gateway, listRoles("org-1")).WillOnce(Return(testing::sampleRoles()));
    }
    void expectCatalog() {
        EXPECT_CALL(*gateway, getAuthorizationCatalog())
            .WillOnce(Return(testing::sampleCatalogResult()));
    }
};

TEST(RoleCommands, OrganizationSelection) {
    struct Case {
        const char* selector;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"acme", ""},
        {"Beta", ""},
        {"org-2", ""},
        {"ACME", "organization not found: ACME"},
    };
    for (const Case& c : cases) {
        RoleFixture f;
        // A selector that fails, such as ACME with its wrong case, must stop the command before it
        // asks for roles.
        if (std::string(c.failure).empty()) {
            EXPECT_CALL(*f.gateway, listRoles(_)).WillOnce(Return(testing::sampleRoles()));
        }
        const auto result =
            f.harness.run({"role", "list", "--organization", c.selector, "--quiet"});
        EXPECT_EQ(result.failure, c.failure) << c.selector;
    }

    // RoleFixture does not fit here. It already expects the unmodified list, and that expectation
    // would stay unmet when the newer one below takes the call.
    ApplicationHarness harness;
    signIn(harness, std::nullopt);
    auto organizations = testing::sampleOrganizations();
    // With this slug, Acme matches more than one organization, and the command must ask for the ID
    // instead of taking the first match.
    organizations.value[1].slug = "Acme";
    EXPECT_CALL(harness.addGateway<Gateway>(), listOrganizations()).WillOnce(Return(organizations));
    const auto ambiguous = harness.run({"role", "list", "--organization", "Acme"});
    EXPECT_EQ(ambiguous.failureKind, "invalid_argument");
    EXPECT_EQ(ambiguous.failure, "organization selector is ambiguous; use its ID");
}

TEST(RoleList, TableQuietAndJson) {
    RoleFixture f;
    // Each column is as wide as its longest cell plus two spaces, the last one included, so lines
    // end in blanks. The ID column holds role-1, 6 characters, and is therefore 8 wide.
    f.expectRoles();
    EXPECT_EQ(f.harness.run({"role", "list", "--organization", "acme"}).out,
              "ID      NAME      KIND    VERSION  PERMISSIONS                 SCOPES   \n"
              "role-1  Viewer    SYSTEM  3        project.read,project.write  PROJECT  \n"
              "role-2  Deployer  CUSTOM  3        project.read,project.write  PROJECT  \n");
    RoleFixture json;
    // The JSON carries IDs alone although the records also hold names and versions: it is the body
    // of the reply with a newline added, not a rebuilt list.
    json.expectRoles();
    EXPECT_EQ(json.harness.run({"role", "list", "--organization", "acme", "--output", "json"}).out,
              "[{\"id\":\"role-1\"},{\"id\":\"role-2\"}]\n");
}

TEST(RoleShow, ResolvesBySystemCodeAndPrintsDescription) {
    RoleFixture f;
    f.expectRoles();
    auto role = sampleRole("role-1", "Viewer", "VIEWER");
    // Set on the getRole reply, because show prints the details fetched by ID and puts the
    // description after a blank line below the table.
    role.description = "Reads everything";
    EXPECT_CALL(*f.gateway, getRole("org-1", "role-1"))
        .WillOnce(Return(records::ApiResult<records::Role>{role, "{}"}));
    EXPECT_EQ(f.harness.run({"role", "show", "VIEWER", "--organization", "acme"}).out,
              "ID      NAME    KIND    VERSION  PERMISSIONS                 SCOPES   ARCHIVED  \n"
              "role-1  Viewer  SYSTEM  3        project.read,project.write  PROJECT  no        \n"
              "\nReads everything\n");
}

// The lookup in the list must fail before getRole is called, so no such call is expected. The
// selector viewer differs from the known role only in case and is still not found.
TEST(RoleShow, UnknownAmbiguousAndEmptySelectors) {
    struct Case {
        const char* selector;
        const char* failure;
    };
    // Custom roles have no system code; an empty selector must not pick them.
    for (const Case& c : std::vector<Case>{{"viewer", "authorization role not found: viewer"},
                                           {"", "authorization role not found: "},
                                           {"Twin", "role selector is ambiguous; use its ID"}}) {
        RoleFixture f;
        auto roles = testing::sampleRoles();
        // Twin is the name of role-3 and the system code of role-4, so one selector can be
        // ambiguous across two fields.
        roles.value.push_back(sampleRole("role-3", "Twin"));
        roles.value.push_back(sampleRole("role-4", "Other", "Twin"));
        EXPECT_CALL(*f.gateway, listRoles("org-1")).WillOnce(Return(roles));
        const auto result = f.harness.run({"role", "show", c.selector, "--organization", "acme"});
        EXPECT_EQ(result.failureKind, "invalid_argument") << c.selector;
        EXPECT_EQ(result.failure, c.failure) << c.selector;
    }
}

// A prefix of an ID selects from four characters on: 9b7e finds 9b7e51c0-0001, while 9b7 finds
// nothing. The prefixes role and org- are long enough but fit several IDs. Depl begins a name, and
// names are not matched by prefix.
TEST(RoleShow, ShortIdsOfTheRoleAndTheOrganization) {
    struct Case {
        const char* role;
        const char* organization;
        const char* selected;  // "<organization>/<role>", or the failure
    };
    const std::vector<Case> cases = {
        {"9b7e", "acme", "org-1/9b7e51c0-0001"},
        {"role-2", "acme", "org-1/role-2"},
        {"VIEWER", "5e1d", "5e1d0c9a-0003/role-1"},
        {"role", "acme", "role selector is ambiguous; use its ID"},
        {"9b7", "acme", "authorization role not found: 9b7"},
        {"Depl", "acme", "authorization role not found: Depl"},
        {"VIEWER", "org-", "organization selector is ambiguous; use its ID"},
        {"VIEWER", "5e1", "organization not found: 5e1"},
        {"VIEWER", "Acm", "organization not found: Acm"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness, std::nullopt);
        auto& gateway = harness.addGateway<Gateway>();
        auto organizations = testing::sampleOrganizations();
        organizations.value.push_back({"5e1d0c9a-0003", "Gamma", "gamma", false, "OWNER", "", ""});
        EXPECT_CALL(gateway, listOrganizations()).WillOnce(Return(organizations));
        auto roles = testing::sampleRoles();
        roles.value.push_back(sampleRole("9b7e51c0-0001", "Releaser"));
        // This call and getRole may happen any number of times, including none, because the
        // failing cases stop before them.
        EXPECT_CALL(gateway, listRoles(_)).WillRepeatedly(Return(roles));
        std::string selected;
        // Records the IDs the gateway receives. If the command passed on what was typed, the first
        // case would give org-1/9b7e and not match.
        EXPECT_CALL(gateway, getRole(_, _))
            .WillRepeatedly([&](const std::string& organization, const std::string& role) {
                selected = organization + "/" + role;
                return records::ApiResult<records::Role>{sampleRole(role, "Any"), "{}"};
            });
        const auto result = harness.run({"role", "show", c.role, "--organization", c.organization});
        EXPECT_EQ(result.failure.empty() ? selected : result.failure, c.selected)
            << c.role << " in " << c.organization;
    }
}

TEST(RolePreview, ChecksCatalogueThenPrintsPreview) {
    RoleFixture f;
    f.expectCatalog();
    records::RolePreview preview{{"project.read", "project.write"}, {"project.list"}, {"PROJECT"}};
    // The dash given to --file makes the command read kDefinition from its input. Matching the
    // whole draft checks that it was normalised before it was sent.
    EXPECT_CALL(*f.gateway, previewRole("org-1", kExpectedDraft))
        .WillOnce(Return(records::ApiResult<records::RolePreview>{preview, "{}"}));
    const auto result =
        f.harness.run({"role", "preview", "--organization", "acme", "--file", "-"}, kDefinition);
    EXPECT_EQ(result.out,
              "EXPLICIT PERMISSIONS        DERIVED PERMISSIONS  ASSIGNABLE SCOPES  \n"
              "project.read,project.write  project.list         PROJECT            \n");

    // The catalogue lacks project.delete, so the command refuses the definition itself and must
    // not ask for a preview.
    RoleFixture unknown;
    unknown.expectCatalog();
    const auto refused = unknown.harness.run(
        {"role", "preview", "--organization", "acme", "--file", "-"},
        R"({"permissions":["project.delete"],"assignableScopeTypes":["PROJECT"]})");
    EXPECT_EQ(refused.failure, "unknown authorization permission: project.delete");
}

TEST(RoleCreate, NameFromOperandPreviewThenCreate) {
    RoleFixture f;
    records::RoleDraft named = kExpectedDraft;
    named.name = "Shipper";
    {
        // Expectations created while this object lives must be met in the order written:
        // catalogue, preview, create. The organization lookup was set up earlier and is not part
        // of the sequence.
        InSequence order;
        f.expectCatalog();
        EXPECT_CALL(*f.gateway, previewRole("org-1", named))
            .WillOnce(Return(records::ApiResult<records::RolePreview>{}));
        EXPECT_CALL(*f.gateway, createRole("org-1", named))
            .WillOnce(Return(records::ApiResult<records::Role>{sampleRole("role-9", "Shipper"),
                                                               "{\"id\":\"role-9\"}"}));
    }
    // The process ID keeps test processes that run at the same time from sharing one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velm-role-" + std::to_string(::getpid()) + ".json");
    // Dropping the first character removes the opening brace of kDefinition, so its fields
    // continue the object begun with the name. The stream is a temporary, destroyed at the end of
    // this statement, so the file is written and closed before the command reads it. The operand
    // Shipper must win over the name in the file.
    std::ofstream(path) << R"({"name":"ignored",)" << std::string(kDefinition).substr(1);
    const auto result = f.harness.run({"role", "create", "Shipper", "--organization", "acme",
                                       "--file", path.string(), "--quiet"});
    std::filesystem::remove(path);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, "role-9\n");
}

TEST(RoleCreate, RefusedPreviewStopsBeforeCreate) {
    RoleFixture f;
    f.expectCatalog();
    // Without argument matchers any draft is refused. There is no expectation for createRole,
    // since the exception must end the command first.
    EXPECT_CALL(*f.gateway, previewRole).WillOnce(Throw(ApiError("bad role", 400, "{}")));
    const auto result = f.harness.run(
        {"role", "create", "Shipper", "--organization", "acme", "--file", "-"}, kDefinition);
    EXPECT_EQ(result.failureKind, "api");
    EXPECT_EQ(result.out, "");
}

// The organization lookup takes place even when the definition is bad or its file cannot be
// opened, as the fixture requires that call.
TEST(RoleCreate, DefinitionErrors) {
    struct Case {
        std::string input;
        std::string failureKind;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"", "invalid_argument", "cannot parse authorization definition: "},
        {"[]", "invalid_argument", "authorization definition must be a JSON object"},
        {R"({"permissions":[],"assignableScopeTypes":["PROJECT"]})", "invalid_argument",
         "permissions must be a non-empty string array"},
        {R"({"permissions":["project.read"],"assignableScopeTypes":["team"]})", "invalid_argument",
         "unknown authorization resource type: TEAM"},
    };
    for (const Case& c : cases) {
        RoleFixture f;
        // Errors in the shape of the definition are found without the catalogue; the scope type
        // needs it. The message says TEAM because the value is put in upper case first.
        if (c.failure.starts_with("unknown")) f.expectCatalog();
        const auto result = f.harness.run(
            {"role", "create", "R", "--organization", "acme", "--file", "-"}, c.input);
        EXPECT_EQ(result.failureKind, c.failureKind) << c.input;
        // The parse failure goes on with further text after the colon, so just the start is
        // compared.
        EXPECT_EQ(result.failure.substr(0, c.failure.size()), c.failure) << c.input;
    }
    RoleFixture missing;
    const auto unreadable = missing.harness.run(
        {"role", "create", "R", "--organization", "acme", "--file", "/nonexistent/role.json"});
    EXPECT_EQ(unreadable.failureKind, "runtime");
    EXPECT_EQ(unreadable.failure, "cannot open file: /nonexistent/role.json");
}

TEST(RoleUpdate, FillsNameAndVersionFromCurrentRole) {
    RoleFixture f;
    records::RoleDraft expected = kExpectedDraft;
    expected.name = "Deployer";
    expected.expectedVersion = 3;
    {
        // The role must be listed first: the drafts for preview and update already contain its
        // name, Deployer, and its version, 3.
        InSequence order;
        f.expectRoles();
        f.expectCatalog();
        EXPECT_CALL(*f.gateway, previewRole("org-1", expected))
            .WillOnce(Return(records::ApiResult<records::RolePreview>{}));
        EXPECT_CALL(*f.gateway, updateRole("org-1", "role-2", expected))
            .WillOnce(Return(records::ApiResult<records::Role>{sampleRole("role-2", "Deployer"),
                                                               "{\"version\":4}"}));
    }
    std::string definition = kDefinition;
    // Position 1 lies just after the opening brace. A null version must count as not given, so the
    // current version is still filled in.
    definition.insert(1, R"("expectedVersion":null,)");
    const auto result = f.harness.run(
        {"role", "update", "Deployer", "--organization", "acme", "--file", "-", "--output", "json"},
        definition);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, "{\"version\":4}\n");
}

TEST(RoleDuplicate, SendsNameAndDescription) {
    for (const bool withDescription : {false, true}) {
        RoleFixture f;
        f.expectRoles();
        // Viewer is resolved to role-1, while Viewer 2 is sent as the new name. Without the option
        // an empty description is sent.
        EXPECT_CALL(*f.gateway,
                    duplicateRole("org-1", "role-1", "Viewer 2", withDescription ? "copy" : ""))
            .WillOnce(
                Return(records::ApiResult<records::Role>{sampleRole("role-5", "Viewer 2"), "{}"}));
        std::vector<std::string_view> arguments = {
            "role", "duplicate", "Viewer", "Viewer 2", "--organization", "acme", "--quiet"};
        if (withDescription) {
            arguments.insert(arguments.end(), {"--description", "copy"});
        }
        EXPECT_EQ(f.harness.run(arguments).out, "role-5\n");
    }
}

TEST(RoleDelete, ConfirmationOutcomes) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        bool deletes;
        std::string out;
        std::string err;
        std::string failure;
    };
    const std::string question = "Archive role 'Deployer' (role-2)? [y/N] ";
    // YES is accepted but Yes is not, and declining is a normal outcome without a failure. The
    // question goes to the error stream, which keeps the normal output to the result alone. JSON
    // output never asks: without --yes the command fails with both streams empty. Input that ends
    // early fails after the question was written.
    const std::vector<Case> cases = {
        {"yes flag", {"--yes"}, "", true, "Archived role Deployer\n", "", ""},
        {"answered YES", {}, "YES\n", true, "Archived role Deployer\n", question, ""},
        {"answered Yes", {}, "Yes\n", false, "Role archival cancelled\n", question, ""},
        {"json with yes",
         {"--yes", "--output", "json"},
         "",
         true,
         "{\"archived\":true,\"id\":\"role-2\"}\n",
         "",
         ""},
        {"json without yes",
         {"--output", "json"},
         "",
         false,
         "",
         "",
         "--yes is required for destructive commands with --output json"},
        {"end of input", {}, "", false, "", question, "cannot read command input"},
    };
    for (const Case& c : cases) {
        RoleFixture f;
        f.expectRoles();
        // The role is looked up in every case, but a deletion is expected, exactly once, only
        // where it was confirmed.
        if (c.deletes) EXPECT_CALL(*f.gateway, deleteRole("org-1", "role-2"));
        std::vector<std::string_view> arguments = {"role", "delete", "Deployer", "--organization",
                                                   "acme"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = f.harness.run(arguments, c.input);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

}  // namespace
}  // namespace velmora::velm::application
