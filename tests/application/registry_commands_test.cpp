/*
 * Runs registry commands through ApplicationHarness with mocked gateways and compares the exact
 * text they print, after testing the option parsers directly. Command tests sign in, and those
 * that reach the service set their gateway expectations before run, since the command makes its
 * calls inside it. The project argument is resolved through listProjects, and the id p-1 found
 * there must appear in the later registry call. Table-driven command tests build a new harness per
 * row, so calls and output do not carry over. Gateway replies pair a parsed record with raw JSON
 * text, and the two feed different output modes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/registry_options.hpp"
#include "application/support/application_harness.hpp"
#include "application/support/mock_project_gateway.hpp"
#include "application/support/mock_registry_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockProjectGateway, testing::MockRegistryGateway>;

using testing::ApplicationHarness;
using ::testing::Return;
using testing::signIn;
using testing::with;

// The id and the name differ so that a test can select the project by either one and still check
// that p-1 reaches the gateway. The second member of the result is raw reply text, which no
// expected output here repeats.
records::ApiResult<std::vector<records::Project>> projects() {
    records::Project web;
    web.id = "p-1";
    web.name = "web";
    return {{web}, "[]"};
}

// No quota policy is set, which is why the show table has a dash in that column. The quota is 20 *
// 1073741824 = 21474836480 bytes, and the table prints both sizes as plain byte counts.
records::Registry registry() {
    records::Registry r;
    r.id = "reg-1";
    r.projectId = "p-1";
    r.repository = "registry.test/ada/web";
    r.visibility = "PRIVATE";
    r.status = "ACTIVE";
    r.quotaBytes = 21474836480;
    r.logicalUsageBytes = 1024;
    return r;
}

TEST(QuotaGigabytes, ParsesDecimalGigabytes) {
    // A gigabyte counts as 1073741824 bytes, so 0.5 gives 536870912. The value 1e-12 comes to
    // about 0.001 of a byte and must still give 1, not a quota of zero. One million is the largest
    // size accepted.
    const std::vector<std::pair<std::string, std::uint64_t>> valid = {
        {"20", 21474836480ULL},           {"0.5", 536870912ULL}, {"1e-12", 1ULL},
        {"1000000", 1073741824000000ULL}, {".25", 268435456ULL}, {"2E1", 21474836480ULL},
    };
    for (const auto& [text, bytes] : valid) {
        EXPECT_EQ(parseQuotaGigabytes(text), bytes) << text;
    }
    // The whole text must be a plain positive decimal: signs, spaces, units, hexadecimal and an
    // exponent without digits are refused. 1e7 and 1000000.1 are well formed but lie above the
    // limit of one million.
    for (const std::string text : {"0", "-1", "inf", "nan", "1e7", "20GB", "", " 20", "20 ", "+5",
                                   "1000000.1", "0x10", "e5"}) {
        // The inner handler checks the message, then rethrows so that EXPECT_THROW can still check
        // the type. Without the rethrow the statement would end normally and be reported as
        // throwing nothing.
        EXPECT_THROW(
            {
                try {
                    parseQuotaGigabytes(text);
                } catch (const std::invalid_argument& error) {
                    EXPECT_STREQ(error.what(),
                                 "--quota-gb must be a number of gigabytes greater than zero, "
                                 "such as 20 or 0.5");
                    throw;
                }
            },
            std::invalid_argument)
            << text;
    }
}

// Both ends of the range are accepted, and 0 and 10001 are the nearest values outside it. Leading
// zeros do not switch to octal, so 007 is 7. 99999999999 does not fit in 32 bits and must be
// refused, not wrapped into range.
TEST(KeepCount, AcceptsOneToTenThousand) {
    EXPECT_EQ(parseKeepCount("1"), 1);
    EXPECT_EQ(parseKeepCount("10000"), 10000);
    EXPECT_EQ(parseKeepCount("007"), 7);
    for (const std::string text : {"0", "10001", "3.5", "-3", "", "-", "+3", "99999999999", "5 "}) {
        EXPECT_THROW(parseKeepCount(text), std::invalid_argument) << text;
    }
}

// Names are matched without regard to case and returned in upper case. A repeat is dropped and the
// first position kept, so push,PULL,push gives PUSH then PULL.
TEST(TokenPermissions, NormalisesAndDeduplicates) {
    EXPECT_EQ(parseTokenPermissions("push,PULL,push"), (std::vector<std::string>{"PUSH", "PULL"}));
    EXPECT_EQ(parseTokenPermissions("Pull"), (std::vector<std::string>{"PULL"}));
    // Items are split at commas and not trimmed. A trailing comma therefore leaves an empty item,
    // which is refused with nothing after the colon, and the space in "pull, push" stays in the
    // message, giving two spaces after the colon.
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {"PUSH,", "--permissions has an invalid value: "},
             {"read", "--permissions has an invalid value: read"},
             {"pull, push", "--permissions has an invalid value:  push"}}) {
        try {
            parseTokenPermissions(text);
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(RegistryShow, PrintsEveryMode) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string out;
    };
    // Each table column is padded to its widest cell plus two spaces, the last one included, so
    // the trailing spaces are part of the expected text. The json row also passes --quiet to show
    // that JSON output takes precedence over it.
    const std::vector<Case> cases = {
        {"show table",
         {"registry", "show", "web"},
         "ID     REPOSITORY             VISIBILITY  STATUS  USAGE  QUOTA        QUOTA POLICY  \n"
         "reg-1  registry.test/ada/web  PRIVATE     ACTIVE  1024   21474836480  -             \n"},
        {"enable quiet", {"registry", "enable", "p-1", "--quiet"}, "reg-1\n"},
        {"json",
         {"registry", "show", "web", "--output", "json", "--quiet"},
         "{\"id\":\"reg-1\"}\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        // The raw text holds only the id while the record is full. The JSON case can therefore
        // pass only if the command prints the reply text itself and does not build JSON from the
        // record.
        const records::ApiResult<records::Registry> reply{registry(), "{\"id\":\"reg-1\"}"};
        // The subcommand in the row decides which gateway call is expected. The enable row selects
        // the project by its id, and the project list is still fetched once.
        if (c.arguments[1] == "show") {
            EXPECT_CALL(gateway, getRegistry("p-1")).WillOnce(Return(reply));
        } else {
            EXPECT_CALL(gateway, enableRegistry("p-1")).WillOnce(Return(reply));
        }
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

// Builds the update a command is expected to send. An empty optional stands for an option that was
// not given, which is different from sending an empty or zero value.
records::RegistryUpdate registryUpdate(std::optional<std::string> visibility,
                                       std::optional<std::string> policy,
                                       std::optional<std::uint64_t> quotaBytes) {
    records::RegistryUpdate update;
    update.visibility = std::move(visibility);
    update.quotaExceededPolicy = std::move(policy);
    update.quotaBytes = quotaBytes;
    return update;
}

// The mock compares the whole update record, so a field filled in without its option fails the
// match just as a wrong value does.
TEST(RegistryUpdate, SendsOnlyTheGivenFields) {
    struct Case {
        const char* name;
        std::vector<std::string_view> options;
        records::RegistryUpdate update;
    };
    // Option values are accepted in any of the shown cases and sent in upper case, with hyphens
    // turned into underscores: delete-older-images becomes DELETE_OLDER_IMAGES. The size 0.5 is
    // sent as 536870912 bytes.
    const std::vector<Case> cases = {
        {"visibility",
         {"--visibility", "public"},
         registryUpdate("PUBLIC", std::nullopt, std::nullopt)},
        {"policy",
         {"--quota-policy", "delete-older-images"},
         registryUpdate(std::nullopt, "DELETE_OLDER_IMAGES", std::nullopt)},
        {"all",
         {"--visibility", "Private", "--quota-policy", "block", "--quota-gb", "0.5"},
         registryUpdate("PRIVATE", "BLOCK", 536870912)},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        EXPECT_CALL(gateway, updateRegistry("p-1", c.update))
            .WillOnce(Return(records::ApiResult<records::Registry>{registry(), "{}"}));
        const auto result = harness.run(with({"registry", "update", "web", "--quiet"}, c.options));
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.out, "reg-1\n") << c.name;
    }
}

// A bad option must be reported while the arguments are still being read. No gateway is added to
// the harness here, so these commands have to stop before they need one.
TEST(RegistryOptions, InvalidValuesFailBeforeAnyServiceCall) {
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"registry", "update", "web", "--visibility", "internal"},
         "--visibility has an invalid value: internal"},
        {{"registry", "update", "web", "--quota-policy", "drop"},
         "--quota-policy has an invalid value: drop"},
        {{"registry", "update", "web", "--quota-gb", "20GB"},
         "--quota-gb must be a number of gigabytes greater than zero, such as 20 or 0.5"},
        {{"registry", "cleanup", "web", "--keep", "0"},
         "--keep must be a whole number between 1 and 10000"},
        {{"registry", "token", "create", "web", "ci", "--permissions", "PUSH,"},
         "--permissions has an invalid value: "},
    };
    for (const auto& [arguments, message] : cases) {
        ApplicationHarness harness;
        signIn(harness);
        const auto result = harness.run(arguments);
        EXPECT_EQ(result.failureKind, "invalid_argument") << message;
        EXPECT_EQ(result.failure, message);
        // An empty list shows that the command did not even ask for a gateway to be set up, which
        // is stricter than checking that no request was made.
        EXPECT_TRUE(harness.gatewayConfigs.empty()) << message;
    }
}

// The numbers feed the summary line in order: usage before, usage after, quota, images in total
// and images protected. The count of 2 deleted has no number of its own here and matches the two
// images listed. The second image has no tags, to cover the dash in the table.
records::RegistryCleanupResult cleanupResult(bool applied) {
    return {applied,
            3000,
            1000,
            5000,
            4,
            1,
            {{"registry.test/ada/web", "sha256:aa", {"v1", "old"}, "2026-01-01T00:00:00Z"},
             {"registry.test/ada/web", "sha256:bb", {}, "2026-01-02T00:00:00Z"}}};
}

// Cleanup is a dry run unless --apply is given, and only applying needs consent. The prompt goes
// to the error stream, which keeps standard output free for the result.
TEST(RegistryCleanup, DryRunAsksNothingAndApplyConfirms) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        int keep;
        std::optional<bool> apply;  // the call made, if any
        std::string out;
        std::string err;
        std::string failure;
    };
    // Shared by the dry run and the confirmed run, which list the same images and differ only in
    // the first line. Tags are joined with a comma and no space.
    const std::string table =
        "REPOSITORY             TAGS    DIGEST     PUSHED                \n"
        "registry.test/ada/web  v1,old  sha256:aa  2026-01-01T00:00:00Z  \n"
        "registry.test/ada/web  -       sha256:bb  2026-01-02T00:00:00Z  \n";
    const std::string question =
        "Delete the older images of 'web', keeping the newest 3 per repository? [y/N] ";
    // Rows without --keep expect 5, the default. An empty apply value means that no cleanup call
    // is expected, either because the user declined or because JSON output without --yes is
    // refused instead of prompting.
    const std::vector<Case> cases = {
        {"dry run",
         {},
         "",
         5,
         false,
         "Would delete 2 of 4 image(s); 1 protected. Usage 3000 -> 1000 of 5000 bytes.\n" + table,
         "",
         ""},
        {"dry run in json needs no --yes",
         {"--output", "json"},
         "",
         5,
         false,
         "{\"dry\":1}\n",
         "",
         ""},
        {"apply confirmed",
         {"--keep", "3", "--apply"},
         "y\n",
         3,
         true,
         "Deleted 2 of 4 image(s); 1 protected. Usage 3000 -> 1000 of 5000 bytes.\n" + table,
         question,
         ""},
        {"apply declined",
         {"--keep", "3", "--apply"},
         "n\n",
         3,
         std::nullopt,
         "Registry cleanup cancelled\n",
         question,
         ""},
        {"apply quiet",
         {"--keep", "3", "--apply", "--yes", "--quiet"},
         "",
         3,
         true,
         "sha256:aa\nsha256:bb\n",
         "",
         ""},
        {"apply json without --yes",
         {"--apply", "--output", "json"},
         "",
         5,
         std::nullopt,
         "",
         "",
         "--yes is required for destructive commands with --output json"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        // Expected in every row, including the one that fails for lack of --yes, so the project
        // lookup has to come before that refusal.
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        // The expectation pins both the count and the apply flag, so a dry run that sent true
        // would not match. The flag is also passed to cleanupResult, because the reply has to
        // agree with the mode that was requested.
        if (c.apply) {
            EXPECT_CALL(gateway, cleanupRegistry("p-1", c.keep, *c.apply))
                .WillOnce(Return(records::ApiResult<records::RegistryCleanupResult>{
                    cleanupResult(*c.apply), "{\"dry\":1}"}));
        }
        const auto result = harness.run(with({"registry", "cleanup", "web"}, c.extra), c.input);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

TEST(RegistryRepositories, OneRowPerArtifact) {
    // The first repository has one tagged and one untagged artifact, and the second has neither a
    // component nor artifacts. Together they reach the dash in each column that may be blank.
    const std::vector<records::RegistryRepository> repositories = {
        {"ada/web",
         "api",
         {{"sha256:aa", "v1", "m", 10, "2026-01-01"}, {"sha256:bb", "", "m", 20, ""}}},
        {"ada/web", "", {}},
    };
    struct Case {
        std::vector<std::string_view> extra;
        std::string out;
    };
    // A repository without artifacts still gets one row, with size 0, so it does not vanish from
    // the listing. Quiet mode builds repository/component:tag and leaves out each empty part with
    // its separator: ada/web/api:v1, then ada/web/api, then ada/web.
    for (const Case& c :
         std::vector<Case>{{{},
                            "REPOSITORY  COMPONENT  TAG  DIGEST     SIZE  PUSHED      \n"
                            "ada/web     api        v1   sha256:aa  10    2026-01-01  \n"
                            "ada/web     api        -    sha256:bb  20    -           \n"
                            "ada/web     -          -    -          0     -           \n"},
                           {{"--quiet"}, "ada/web/api:v1\nada/web/api\nada/web\n"}}) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        EXPECT_CALL(gateway, listRegistryRepositories("p-1"))
            .WillOnce(Return(
                records::ApiResult<std::vector<records::RegistryRepository>>{repositories, "[]"}));
        EXPECT_EQ(harness.run(with({"registry", "repositories", "web"}, c.extra)).out, c.out);
    }
}

// The command only requests the disabling, so its message says "requested". Declining is a normal
// outcome and also ends with status 0.
TEST(RegistryDisable, ConfirmsThenRequests) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string input;
        bool disables;
        std::string out;
    };
    // The answer is read without regard to case, so YES is accepted. The JSON row names the
    // resolved id p-1 even though the command line gave the name web.
    const std::vector<Case> cases = {
        {"confirmed", {}, "YES\n", true, "Registry disable requested for project web\n"},
        {"declined", {}, "no\n", false, "Registry disable cancelled\n"},
        {"json",
         {"--yes", "--output", "json"},
         "",
         true,
         "{\"disableRequested\":true,\"projectId\":\"p-1\"}\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        if (c.disables) {
            // With no action or count given, gmock expects exactly one call and answers it with
            // the default action.
            EXPECT_CALL(gateway, disableRegistry("p-1"));
        }
        const auto result = harness.run(with({"registry", "disable", "web"}, c.extra), c.input);
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        // The rows without extra options are the ones that prompt. With --yes the error stream
        // must stay empty.
        EXPECT_EQ(result.err, c.extra.empty() ? "Disable Registry for project 'web'? [y/N] " : "")
            << c.name;
    }
}

// Leaves the expiry, revocation and last-use dates and the secret unset, so a test adds just the
// ones it needs. Unset dates print as dashes.
records::RegistryToken token(std::string id, std::string name) {
    records::RegistryToken t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.prefix = "vrt_ab";
    t.permissions = {"PULL", "PUSH"};
    return t;
}

TEST(RegistryTokenList, PrintsDashesForAbsentDates) {
    // Only the second token gets dates, so one listing covers both the filled and the blank cells
    // and shows that the widest cell sets the column width.
    auto used = token("t-2", "deploy");
    used.expiresAt = "2027-01-01";
    used.lastUsedAt = "2026-12-01";
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
    EXPECT_CALL(gateway, listRegistryTokens("p-1"))
        .WillOnce(Return(records::ApiResult<std::vector<records::RegistryToken>>{
            {token("t-1", "ci"), used}, "[]"}));
    EXPECT_EQ(harness.run({"registry", "token", "list", "web"}).out,
              "ID   NAME    PREFIX  PERMISSIONS  EXPIRES     REVOKED  LAST USED   \n"
              "t-1  ci      vrt_ab  PULL,PUSH    -           -        -           \n"
              "t-2  deploy  vrt_ab  PULL,PUSH    2027-01-01  -        2026-12-01  \n");
}

// The secret must appear on standard output in each mode and nowhere else: the error stream stays
// empty and the credential store does not grow.
TEST(RegistryTokenCreate, ShowsTheSecretOnceAndOnlyOnStdout) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string out;
    };
    // The row is built from the reply, not from the request. That is why EXPIRES shows a dash
    // although the command passes --expires-at: the mocked reply has no expiry date.
    const std::vector<Case> cases = {
        {"table",
         {},
         "ID   NAME  PREFIX  PERMISSIONS  EXPIRES  REVOKED  \n"
         "t-1  ci    vrt_ab  PULL,PUSH    -        -        \n"
         "\nToken (shown once): vrt_ab_s3cret\n"},
        {"quiet prints only the secret", {"--quiet"}, "vrt_ab_s3cret\n"},
        {"json is the reply", {"--output", "json"}, "{\"secret\":\"vrt_ab_s3cret\"}\n"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        auto created = token("t-1", "ci");
        created.secret = "vrt_ab_s3cret";
        // The command line says pull,push,PULL, so this draft matches only if the permissions were
        // put in upper case and the repeat dropped before the call.
        const records::RegistryTokenDraft draft{"ci", {"PULL", "PUSH"}, "2027-01-01T00:00:00Z"};
        EXPECT_CALL(gateway, createRegistryToken("p-1", draft))
            .WillOnce(Return(records::ApiResult<records::RegistryToken>{
                created, "{\"secret\":\"vrt_ab_s3cret\"}"}));
        const auto result =
            harness.run(with({"registry", "token", "create", "web", "ci", "--permissions",
                              "pull,push,PULL", "--expires-at", "2027-01-01T00:00:00Z"},
                             c.extra));
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        // One stored credential must remain after the command. A second entry would mean the new
        // token had been saved next to the sign-in.
        EXPECT_EQ(harness.credentials.tokens.size(), 1u) << c.name;
    }
}

// When the reply has no secret, quiet mode falls back to the token id so that a script still gets
// one usable line. The draft also shows that leaving out --expires-at sends no expiry, not an
// empty string.
TEST(RegistryTokenCreate, WithoutSecretQuietPrintsTheId) {
    ApplicationHarness harness;
    signIn(harness);
    auto& gateway = harness.addGateway<Gateway>();
    EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
    EXPECT_CALL(gateway, createRegistryToken(
                             "p-1", records::RegistryTokenDraft{"ci", {"PUSH"}, std::nullopt}))
        .WillOnce(Return(records::ApiResult<records::RegistryToken>{token("t-1", "ci"), "{}"}));
    EXPECT_EQ(
        harness
            .run({"registry", "token", "create", "web", "ci", "--permissions", "push", "--quiet"})
            .out,
        "t-1\n");
}

// The selector is looked up in the token list before the question is asked, so an unknown token
// fails without a prompt being answered.
TEST(RegistryTokenRevoke, ResolvesTheTokenThenConfirms) {
    struct Case {
        const char* name;
        std::vector<std::string_view> extra;
        std::string selector;
        std::string input;
        bool revokes;
        std::string out;
        std::string failure;
    };
    // A selector may be a name or an id: ci and t-1 both lead to t-1. An empty line counts as no,
    // as the capital N in the prompts suggests, and the success message uses the name while JSON
    // uses the id.
    const std::vector<Case> cases = {
        {"by name", {}, "ci", "y\n", true, "Revoked Registry token ci\n", ""},
        {"by id, json",
         {"--yes", "--output", "json"},
         "t-1",
         "",
         true,
         "{\"id\":\"t-1\",\"revoked\":true}\n",
         ""},
        {"declined", {}, "ci", "\n", false, "Registry token revocation cancelled\n", ""},
        {"unknown", {}, "nope", "", false, "", "Registry access token not found: nope"},
    };
    for (const Case& c : cases) {
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        EXPECT_CALL(gateway, listRegistryTokens("p-1"))
            .WillOnce(Return(records::ApiResult<std::vector<records::RegistryToken>>{
                {token("t-1", "ci"), token("t-2", "deploy")}, "[]"}));
        // The call must carry the id even when the user typed the name. Rows that decline or find
        // no token set no such expectation.
        if (c.revokes) {
            EXPECT_CALL(gateway, revokeRegistryToken("p-1", "t-1"));
        }
        const auto result =
            harness.run(with({"registry", "token", "revoke", "web", c.selector}, c.extra), c.input);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
    }
}

}  // namespace
}  // namespace velmora::velm::application
