/*
 * Runs the pull request commands through ApplicationHarness against a mock gateway that covers
 * project and pipeline calls. Listing goes from a project name to its repository id and then to
 * the pull requests, while show, merge and close pass the given pull request id straight on.
 * Replies pair records with a raw body of unrelated text, so JSON cases prove that the body is
 * printed untouched. Failures cover a project without a repository, a missing login and a conflict
 * reported by the service.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/support/application_harness.hpp"
#include "application/support/mock_pipeline_gateway.hpp"
#include "application/support/mock_project_gateway.hpp"

namespace velmora::velm::application {
namespace {

using Gateway = testing::MockGateways<testing::MockProjectGateway, testing::MockPipelineGateway>;

using testing::ApplicationHarness;
using ::testing::Return;
using testing::signIn;
using ::testing::Throw;
using testing::with;

// The first project has the repository "repo-1" and the second has none, which gives the listing a
// working and a failing target. Ids starting with "pr-" belong to projects here; pull requests use
// "pull-".
records::ApiResult<std::vector<records::Project>> projects() {
    records::Project web{"pr-1", "web", "repo-1", std::nullopt, std::nullopt, true, true};
    records::Project api{"pr-2", "api", std::nullopt, std::nullopt, std::nullopt, false, false};
    return {{web, api}, "[]"};
}

// Id and source branch are derived from the number, so 12 gives "pull-12" and "velm/build-12", and
// the expected tables can be worked out from the number alone.
records::PullRequest pull(std::int64_t number, std::string title, std::string status) {
    records::PullRequest p;
    p.id = "pull-" + std::to_string(number);
    p.number = number;
    p.title = std::move(title);
    p.status = std::move(status);
    p.sourceBranch = "velm/build-" + std::to_string(number);
    p.targetBranch = "main";
    return p;
}

TEST(PrList, ListsTheProjectRepositoryInEveryMode) {
    const std::vector<records::PullRequest> two = {pull(12, "Faster tests", "OPEN"),
                                                   pull(3, "Fix", "MERGED")};
    const std::string table =
        "NUMBER  TITLE         STATUS  BRANCH                 \n"
        "#12     Faster tests  OPEN    velm/build-12 -> main  \n"
        "#3      Fix           MERGED  velm/build-3 -> main   \n";
    struct Case {
        const char* name;
        std::vector<records::PullRequest> pulls;
        std::vector<std::string_view> extra;
        // Filter the gateway must receive. It is empty without --status, and "open" is passed on
        // as typed, without conversion to upper case.
        std::string status;
        std::string out;
    };
    // Quiet mode drops the "No pull requests" notice but not a filled table. JSON output takes
    // precedence over it and prints the body even when the list is empty.
    const std::vector<Case> cases = {
        {"table", two, {}, "", table},
        {"quiet still prints the table", two, {"--quiet"}, "", table},
        {"status filter as typed", two, {"--status", "open"}, "open", table},
        {"json", two, {"--output", "json", "--quiet"}, "", "[pulls]\n"},
        {"empty", {}, {}, "", "No pull requests\n"},
        {"empty quiet", {}, {"--quiet"}, "", ""},
        {"empty json", {}, {"--output", "json"}, "", "[pulls]\n"},
    };
    for (const Case& c : cases) {
        // Names the case in mock failures too, which arise inside the run and carry no message
        // from this loop.
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        EXPECT_CALL(gateway, listProjects()).WillOnce(Return(projects()));
        // The repository id taken from the project record is expected here, not the project id
        // pr-1.
        EXPECT_CALL(gateway, listPullRequests("repo-1", c.status))
            .WillOnce(
                Return(records::ApiResult<std::vector<records::PullRequest>>{c.pulls, "[pulls]"}));
        const auto result = harness.run(with({"pr", "list", "--project", "web"}, c.extra));
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(PrList, ProjectWithoutRepositoryFailsBeforeListing) {
    ApplicationHarness harness;
    signIn(harness);
    EXPECT_CALL(harness.addGateway<Gateway>(), listProjects()).WillOnce(Return(projects()));
    // The name "api" resolves correctly; the failure comes from its record, which has no
    // repository id.
    auto result = harness.run({"pr", "list", "--project", "api"});
    EXPECT_EQ(result.failureKind, "invalid_argument");
    EXPECT_EQ(result.failure, "Project has no hosted repository: api");

    ApplicationHarness signedOut;
    // The profile has a workspace but no token, and no gateway is added because the command must
    // stop at the session check.
    signedOut.addProfile("default", "https://api.velmora.test", "ws-1");
    result = signedOut.run({"pr", "show", "7"});
    EXPECT_EQ(result.failure, "not authenticated; run 'velm auth login'");
}

records::PullRequestDetail detail(std::string description, std::string diff) {
    records::PullRequestDetail d;
    // Assigning through the base reference fills the shared pull request fields in one step and
    // leaves the fields specific to the detail to be set below.
    static_cast<records::PullRequest&>(d) = pull(7, "Faster tests", "OPEN");
    d.authorName = "Ada Lovelace";
    d.description = std::move(description);
    d.diff = std::move(diff);
    return d;
}

TEST(PrShow, PrintsSummaryBranchesDescriptionAndDiff) {
    struct Case {
        const char* name;
        records::PullRequestDetail detail;
        std::vector<std::string_view> extra;
        std::string out;
    };
    const std::string head = "PR #7 Faster tests (OPEN)\nvelm/build-7 -> main by Ada Lovelace\n";
    // The blank line belongs to the diff, not to the description: it appears before a diff even
    // when the description is empty, and is absent when both are. A diff without a final line
    // feed, such as "-x\n+y", gets one added, while a diff that already ends in one is printed as
    // it is.
    const std::vector<Case> cases = {
        {"full",
         detail("Cache the toolchain", "--- a\n+++ b\n"),
         {},
         head + "Cache the toolchain\n\n--- a\n+++ b\n"},
        {"diff without final line feed", detail("", "-x\n+y"), {}, head + "\n-x\n+y\n"},
        {"bare", detail("", ""), {}, head},
        {"quiet", detail("d", "x"), {"--quiet"}, ""},
        {"json", detail("d", "x"), {"--output", "json", "--quiet"}, "{\"id\":\"pull-7\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        signIn(harness);
        // The argument is used directly as the id, so no project list is expected.
        EXPECT_CALL(harness.addGateway<Gateway>(), getPullRequest("pull-7"))
            .WillOnce(Return(
                records::ApiResult<records::PullRequestDetail>{c.detail, R"({"id":"pull-7"})"}));
        const auto result = harness.run(with({"pr", "show", "pull-7"}, c.extra));
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(PrMergeAndClose, PrintTheResultingPullRequest) {
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"merge with message",
         {"pr", "merge", "pull-7", "--message", "ship it"},
         "PR #7 Faster tests (MERGED)\n"},
        {"merge without message", {"pr", "merge", "pull-7"}, "PR #7 Faster tests (MERGED)\n"},
        {"merge quiet", {"pr", "merge", "pull-7", "--quiet"}, ""},
        {"close", {"pr", "close", "pull-7"}, "PR #7 Faster tests (CLOSED)\n"},
        {"close json", {"pr", "close", "pull-7", "--output", "json"}, "{\"status\":\"x\"}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationHarness harness;
        signIn(harness);
        auto& gateway = harness.addGateway<Gateway>();
        const bool merging = c.arguments[1] == "merge";
        // The printed status comes from the record in the reply. The body holds the status "x"
        // instead, so the JSON case cannot pass by formatting the record.
        const records::ApiResult<records::PullRequest> reply{
            pull(7, "Faster tests", merging ? "MERGED" : "CLOSED"), R"({"status":"x"})"};
        if (merging) {
            // The case with a message has five arguments. The quiet case has four and the plain
            // one three, and both must send an empty message.
            const std::string message = c.arguments.size() > 4 ? "ship it" : "";
            EXPECT_CALL(gateway, mergePullRequest("pull-7", message)).WillOnce(Return(reply));
        } else {
            EXPECT_CALL(gateway, closePullRequest("pull-7")).WillOnce(Return(reply));
        }
        const auto result = harness.run(c.arguments);
        EXPECT_EQ(result.status, 0) << result.failure;
        EXPECT_EQ(result.out, c.out);
    }

    ApplicationHarness conflict;
    signIn(conflict);
    // The service refuses the close with a conflict, and both the status 409 and its message must
    // reach the caller unchanged.
    EXPECT_CALL(conflict.addGateway<Gateway>(), closePullRequest("pull-7"))
        .WillOnce(Throw(ApiError("the pull request is merged", 409, "{}")));
    const auto result = conflict.run({"pr", "close", "pull-7"});
    EXPECT_EQ(result.httpStatus, 409);
    EXPECT_EQ(result.failure, "the pull request is merged");
}

}  // namespace
}  // namespace velmora::velm::application
