/*
 * Feeds release manifests through a fake HTTP transport and checks the result or the exact error
 * that comes back. The fixture's check method adds a stubbed reply to a shared script, runs
 * fetchReleaseCheck and leaves the sent requests in that script for later inspection. Most failure
 * tests start from a valid manifest and break one thing, so the message can be tied to that
 * change. The parser for versions and the choice of server origin are tested without a transport.
 */
#include "application/release_check.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/port/api_error.hpp"
#include "application/support/fake_http_transport.hpp"

namespace velmora::velm::application {
namespace {

using nlohmann::json;
using testing::FakeHttpTransport;
using testing::replyWith;

// The manifest names artifacts by the platform this client was built for.
const std::string kOs(kClientOs);
// This and kOtherOs are built from kOs, so they must stay below it: globals in one source file are
// initialised in the order they are written.
const std::string kPlatform = kOs + "-" + std::string(kClientArch);
// Always differs from kOs: a windows client gets linux, and any other client gets windows.
const std::string kOtherOs = kOs == "windows" ? "linux" : "windows";

// A valid digest is 64 lower-case hexadecimal characters, and this is the simplest one.
const std::string kDigest(64, 'a');

json artifact(std::string os = kOs, std::string arch = "amd64") {
    return {{"os", std::move(os)},
            {"arch", std::move(arch)},
            {"url", "https://releases.velmora.test/velm-linux-amd64.tar.gz"},
            {"sha256", kDigest}};
}

// The entry for the other system comes first on purpose, so a check that simply took the first
// artifact would fail. The matching entry is at index 1, which is the index the tests below edit;
// changing the order here would make them alter the wrong one.
json manifest(std::string version = "0.2.0") {
    return {{"version", std::move(version)},
            {"publishedAt", "2026-12-01T10:00:00Z"},
            {"artifacts", json::array({artifact(kOtherOs), artifact()})}};
}

/// Runs the check against a server answering `body` with `statusCode`.
class ReleaseCheckTest : public ::testing::Test {
  protected:
    records::ReleaseCheckResult check(const std::string& body, int statusCode = 200,
                                      std::string_view path = kDefaultManifestPath) {
        // The stub must be in the script before the fetch, and each call adds one more. The script
        // is held by a shared pointer, so the recorded requests can still be read after the local
        // transport is gone.
        script->stubs.push_back(
            {port::HttpMethod::GET, std::string(path), replyWith(statusCode, body)});
        FakeHttpTransport transport(script);
        return fetchReleaseCheck(transport, path);
    }

    std::shared_ptr<FakeHttpTransport::Script> script =
        std::make_shared<FakeHttpTransport::Script>();
};

TEST_F(ReleaseCheckTest, ReportsANewerReleaseWithItsArtifact) {
    json document = manifest("0.2.0");
    // Covers the optional parts together: a signature URL that is set, a bill of materials URL
    // that is empty and accepted as such, and an unknown key that must be ignored so that
    // manifests can gain fields.
    document["artifacts"][1]["signatureUrl"] = "https://releases.velmora.test/velm.sig";
    document["artifacts"][1]["sbomUrl"] = "";
    document["unknownKey"] = {1, 2};
    const records::ReleaseCheckResult result = check(document.dump());

    // The client's own version is fixed here as 0.1.1, and the comparison table in the next test
    // relies on the same value. Both need changing when that version does.
    const records::ReleaseCheckResult expected{
        .currentVersion = "0.1.1",
        .latestVersion = "0.2.0",
        .publishedAt = "2026-12-01T10:00:00Z",
        .updateAvailable = true,
        .artifact = {.os = kOs,
                     .arch = "amd64",
                     .url = "https://releases.velmora.test/velm-linux-amd64.tar.gz",
                     .sha256 = kDigest,
                     .signatureUrl = "https://releases.velmora.test/velm.sig",
                     .sbomUrl = ""}};
    EXPECT_EQ(result, expected);
    ASSERT_EQ(script->requests.size(), 1U);
    const port::HttpTransportRequest request{.method = port::HttpMethod::GET,
                                             .path = "/velm/latest.json",
                                             .headers = {{"Accept", "application/json"}},
                                             .body = {}};
    EXPECT_EQ(script->requests[0], request);
}

TEST_F(ReleaseCheckTest, ComparesByMajorMinorAndPatchOnly) {
    // Suffixes after - or + are ignored on both sides of the decision: 0.1.1-rc.1 equals the
    // current 0.1.1 and is no update, while 0.1.2-rc.1 counts as 0.1.2 and is one. Leading zeros
    // are allowed, so 00.01.02 reads as 0.1.2.
    const struct {
        const char* version;
        bool updateAvailable;
    } cases[] = {
        {"0.1.1", false},      {"0.1.0", false}, {"0.0.99", false},    {"0.1.1+build.7", false},
        {"0.1.1-rc.1", false}, {"0.1.2", true},  {"0.1.2-rc.1", true}, {"0.2.0", true},
        {"1.0.0", true},       {"0.10.0", true}, {"00.01.02", true},   {"2147483647.0.0", true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.version);
        EXPECT_EQ(check(manifest(entry.version).dump()).updateAvailable, entry.updateAvailable);
    }
}

TEST(SemanticVersion, ReadsOnlyThreeNonNegativeThirtyTwoBitParts) {
    EXPECT_EQ(parseSemanticVersion("1.22.333"), (SemanticVersion{1, 22, 333}));
    EXPECT_EQ(parseSemanticVersion("1.2.3-beta.4.5"), (SemanticVersion{1, 2, 3}));
    EXPECT_EQ(parseSemanticVersion("1.2.3+x-y"), (SemanticVersion{1, 2, 3}));
    // Parts are compared as numbers. As text, 1.10.0 would sort before 1.9.9 because the character
    // 1 comes before 9.
    EXPECT_LT(*parseSemanticVersion("1.9.9"), *parseSemanticVersion("1.10.0"));
    EXPECT_LT(*parseSemanticVersion("1.99.99"), *parseSemanticVersion("2.0.0"));
    // A suffix may only follow the third part, and no part may have a sign or be blank. 2147483648
    // is one more than a signed 32-bit integer can hold, and the twenty-digit part checks that
    // longer input is refused too.
    for (const char* invalid :
         {"", "1", "1.2", "1.2.3.4", "v1.2.3", "1..3", "1.2.", ".1.2", "1.2.x", "1.+2.3",
          "1.2.2147483648", " 1.2.3", "1.2.3 ", "-1.2.3", "1.2.99999999999999999999"}) {
        SCOPED_TRACE(invalid);
        EXPECT_EQ(parseSemanticVersion(invalid), std::nullopt);
    }
}

TEST_F(ReleaseCheckTest, RejectsEveryBrokenManifestShapeWithItsOwnMessage) {
    // Returns a valid manifest as text after one change. A new document is built on each call, so
    // the cases do not affect each other.
    const auto with = [](const std::function<void(json&)>& change) {
        json document = manifest();
        change(document);
        return document.dump();
    };
    // Replaces one field of the artifact that matches this client. Changing the other entry would
    // prove nothing, as its fields play no part in the result.
    const auto chosen = [&](const char* key, json value) {
        return with([=](json& document) { document["artifacts"][1][key] = value; });
    };
    const std::string prefix = "Velm release manifest ";
    const std::string invalidManifest = "Velm release server returned an invalid manifest";
    // The rows follow the stages of the check: text that is not a JSON object, required top-level
    // fields, the platform match, the artifact's own fields and finally the version. A required
    // field that is absent, empty or of the wrong type is reported as missing.
    const struct {
        const char* name;
        std::string body;
        std::string message;
    } cases[] = {
        {"empty body", "", invalidManifest},
        {"not JSON", "<html>not json</html>", invalidManifest},
        {"truncated", manifest().dump().substr(0, 40), invalidManifest},
        {"array", "[]", invalidManifest},
        {"string", "\"0.2.0\"", invalidManifest},
        {"no version", with([](json& d) { d.erase("version"); }), prefix + "is missing version"},
        {"numeric version", with([](json& d) { d["version"] = 2; }), prefix + "is missing version"},
        {"empty version", with([](json& d) { d["version"] = ""; }), prefix + "is missing version"},
        {"no publication", with([](json& d) { d.erase("publishedAt"); }),
         prefix + "is missing publishedAt"},
        {"null publication", with([](json& d) { d["publishedAt"] = nullptr; }),
         prefix + "is missing publishedAt"},
        {"no artifacts", with([](json& d) { d.erase("artifacts"); }),
         prefix + "is missing artifacts"},
        {"artifacts object", with([](json& d) { d["artifacts"] = json::object(); }),
         prefix + "is missing artifacts"},
        {"no artifacts listed", with([](json& d) { d["artifacts"] = json::array(); }),
         prefix + "has no artifact for " + kPlatform},
        {"platform differs in case", with([](json& d) {
             std::string capitalised = kOs;
             // Turns the first letter into upper case by its distance from 'a', for example linux
             // into Linux. The platform match is case-sensitive, so this entry no longer fits.
             capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
             d["artifacts"][1]["os"] = capitalised;
         }),
         prefix + "has no artifact for " + kPlatform},
        {"platform without arch", with([](json& d) { d["artifacts"][1].erase("arch"); }),
         prefix + "has no artifact for " + kPlatform},
        {"no url", with([](json& d) { d["artifacts"][1].erase("url"); }),
         prefix + "is missing url"},
        {"empty digest", chosen("sha256", ""), prefix + "is missing sha256"},
        {"plain HTTP url", chosen("url", "http://releases.velmora.test/velm.tar.gz"),
         prefix + "artifact URL must use HTTPS"},
        {"upper-case scheme", chosen("url", "HTTPS://releases.velmora.test/velm.tar.gz"),
         prefix + "artifact URL must use HTTPS"},
        {"plain HTTP signature", chosen("signatureUrl", "http://releases.velmora.test/velm.sig"),
         prefix + "signature URL must use HTTPS"},
        {"plain FTP bill of materials", chosen("sbomUrl", "ftp://releases.velmora.test/sbom"),
         prefix + "SBOM URL must use HTTPS"},
        {"upper-case digest", chosen("sha256", std::string(64, 'A')),
         prefix + "contains an invalid SHA-256 digest"},
        {"short digest", chosen("sha256", std::string(63, 'a')),
         prefix + "contains an invalid SHA-256 digest"},
        {"long digest", chosen("sha256", std::string(65, '0')),
         prefix + "contains an invalid SHA-256 digest"},
        {"non-hex digest", chosen("sha256", std::string(63, 'a') + "g"),
         prefix + "contains an invalid SHA-256 digest"},
        {"scheme checked before digest", with([](json& d) {
             // Both fields are wrong here, and the expected message names only the URL. This fixes
             // the order in which the two are checked.
             d["artifacts"][1]["url"] = "http://x";
             d["artifacts"][1]["sha256"] = "bad";
         }),
         prefix + "artifact URL must use HTTPS"},
        {"two-part version", with([](json& d) { d["version"] = "0.2"; }),
         prefix + "contains an invalid semantic version"},
        {"four-part version", with([](json& d) { d["version"] = "0.2.0.1"; }),
         prefix + "contains an invalid semantic version"},
        {"negative part", with([](json& d) { d["version"] = "0.2.-1"; }),
         prefix + "contains an invalid semantic version"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The reply has status 200, so a bad manifest must give a plain runtime_error and not an
        // ApiError. Exceptions of the JSON library do not derive from runtime_error, so a raw
        // parse error would pass both handlers and fail the test.
        try {
            check(entry.body);
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& error) {
            ADD_FAILURE() << "unexpected ApiError: " << error.what();
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), entry.message);
        }
    }
}

TEST_F(ReleaseCheckTest, MisTypedArtifactEntriesFailWithTheJsonTypeError) {
    // A key that is absent only means the entry does not match, as in the case without arch above.
    // A key that is present with the wrong type, or an entry that is not an object, raises the
    // library's type error instead.
    const json badEntries[] = {json("linux-amd64"), json{{"os", 7}, {"arch", "amd64"}},
                               json{{"os", kOs}, {"arch", nullptr}}};
    for (const json& bad : badEntries) {
        SCOPED_TRACE(bad.dump());
        json document = manifest();
        // The bad entry goes to the front so that it is examined before the valid one. Placed
        // after it, the search could end without reaching it.
        document["artifacts"].insert(document["artifacts"].begin(), bad);
        EXPECT_THROW(check(document.dump()), json::type_error);
    }
    json document = manifest();
    // An optional field may be absent or empty, but a number in it is still a type error.
    document["artifacts"][1]["sbomUrl"] = 1;
    EXPECT_THROW(check(document.dump()), json::type_error);
}

// Indexes 1 and 2 both fit this client and differ only in their URL, which shows which of the two
// was taken.
TEST_F(ReleaseCheckTest, FirstMatchingArtifactWins) {
    json document = manifest();
    json second = artifact();
    second["url"] = "https://releases.velmora.test/second.tar.gz";
    document["artifacts"].push_back(second);
    EXPECT_EQ(check(document.dump()).artifact.url,
              "https://releases.velmora.test/velm-linux-amd64.tar.gz");
}

TEST_F(ReleaseCheckTest, StatusOutsideSuccessIsAnApiErrorCarryingTheBody) {
    // 204 + 100 is 304, so a redirection-class status is refused like the client and server
    // errors. The body is valid JSON but no manifest, and it must be handed on in the error
    // without being read as one.
    for (const int status : {0, 204 + 100, 404, 408, 500}) {
        SCOPED_TRACE(status);
        try {
            check("{\"message\":\"gone\"}", status);
            ADD_FAILURE() << "accepted";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.what(), "Velm release server returned HTTP " + std::to_string(status));
            EXPECT_EQ(error.httpStatus(), status);
            EXPECT_EQ(error.responseBody(), "{\"message\":\"gone\"}");
        }
    }
}

TEST_F(ReleaseCheckTest, RefusesARelativeOrMultiLinePathBeforeAnyRequest) {
    // The transport is built directly because check would add a stub first. Here the script starts
    // empty, and the list of requests at the end shows that nothing was sent.
    FakeHttpTransport transport(script);
    // The path must begin with a slash, so a full URL is refused as well. A line break would end
    // the HTTP request line early and turn the rest into a header.
    for (const char* path :
         {"", "velm/latest.json", "https://evil.test/x.json", "/velm\r\nX: y", "/velm\n"}) {
        SCOPED_TRACE(path);
        try {
            fetchReleaseCheck(transport, path);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "release manifest path must be an absolute HTTP path");
        }
    }
    EXPECT_TRUE(script->requests.empty());
    // Another absolute path is accepted, so the rule concerns the form of the path and not the
    // default location.
    EXPECT_EQ(check(manifest().dump(), 200, "/channels/beta.json").latestVersion, "0.2.0");
}

// The first non-empty source wins. An empty option or variable counts as not given, and a null
// pointer is what std::getenv returns for an unset variable.
TEST(ReleaseServerOrigin, OptionThenEnvironmentThenBuiltInOrigin) {
    EXPECT_EQ(releaseServerOrigin("https://opt.test", "https://env.test"), "https://opt.test");
    EXPECT_EQ(releaseServerOrigin("", "https://env.test"), "https://env.test");
    EXPECT_EQ(releaseServerOrigin(std::nullopt, "https://env.test"), "https://env.test");
    EXPECT_EQ(releaseServerOrigin(std::nullopt, ""), VELM_DEFAULT_RELEASE_URL);
    EXPECT_EQ(releaseServerOrigin(std::nullopt, nullptr), VELM_DEFAULT_RELEASE_URL);
}

}  // namespace
}  // namespace velmora::velm::application
