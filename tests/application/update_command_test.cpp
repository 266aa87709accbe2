#include "application/update_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/port/api_error.hpp"
#include "application/release_check.hpp"
#include "application/support/application_harness.hpp"
#include "application/support/fake_http_transport.hpp"
#include "cli/command_line.hpp"

namespace velmora::velm::application {
namespace {

using nlohmann::json;
using testing::FakeHttpTransport;
using testing::replyWith;
using testing::ScopedEnvironment;

const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* kDownload = "https://releases.velmora.test/velm-0.2.0-linux-amd64.tar.gz";

// The manifest names artifacts by the platform this client was built for.
const std::string kOs(kClientOs);
const std::string kPlatform = kOs + "-" + std::string(kClientArch);

// A cell of the PLATFORM column, padded as the table pads it.
std::string platformCell(std::string text) {
    text.resize(std::max<std::size_t>(kPlatform.size(), 8) + 2, ' ');
    return text;
}

std::string manifestBody(const std::string& version) {
    return json{{"version", version},
                {"publishedAt", "2026-12-01"},
                {"artifacts", json::array({{{"os", kOs},
                                            {"arch", "amd64"},
                                            {"url", kDownload},
                                            {"sha256", kDigest},
                                            {"sbomUrl", "https://releases.velmora.test/sbom"}}})}}
        .dump();
}

struct UpdateRun {
    int status = -1;
    std::string out;
    std::string err;
};

class UpdateCommandTest : public ::testing::Test {
  protected:
    /// Runs `velm update check` with the arguments; the server answers the stubbed manifest.
    UpdateRun runUpdate(std::vector<std::string_view> extraArguments) {
        std::vector<std::string_view> arguments{"update", "check"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        CliApplication application(harness.dependencies());
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        UpdateRun run;
        run.status = application.run(cli::parseCommandLine(arguments), in, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    void serveManifest(const std::string& version, std::string path = "/velm/latest.json") {
        script->stubs.push_back(
            {port::HttpMethod::GET, std::move(path), replyWith(200, manifestBody(version))});
    }

    testing::ApplicationHarness harness;
    std::shared_ptr<FakeHttpTransport::Script>& script = harness.transportScript;
    std::vector<config::ClientConfig>& configs = harness.transportConfigs;
};

TEST_F(UpdateCommandTest, NewerReleaseShowsTheTableThenTheDownloadAndDigest) {
    serveManifest("0.2.0");
    const UpdateRun run = runUpdate({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "CURRENT  LATEST  UPDATE AVAILABLE  " + platformCell("PLATFORM") +
                           "PUBLISHED   \n"
                           "0.1.1    0.2.0   yes               " +
                           platformCell(kPlatform) +
                           "2026-12-01  \n"
                           "\n"
                           "Download: " +
                           std::string(kDownload) +
                           "\n"
                           "SHA-256: " +
                           kDigest + "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(UpdateCommandTest, SameOrOlderReleaseShowsOnlyTheTable) {
    for (const char* version : {"0.1.1", "0.1.0"}) {
        SCOPED_TRACE(version);
        serveManifest(version);
        const UpdateRun run = runUpdate({});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "CURRENT  LATEST  UPDATE AVAILABLE  " + platformCell("PLATFORM") +
                               "PUBLISHED   \n"
                               "0.1.1    " +
                               std::string(version) + "   no                " +
                               platformCell(kPlatform) + "2026-12-01  \n");
    }
}

TEST_F(UpdateCommandTest, QuietPrintsTheVersionAndJsonWinsOverQuiet) {
    serveManifest("0.2.0");
    EXPECT_EQ(runUpdate({"--quiet"}).out, "0.2.0\n");

    serveManifest("0.2.0");
    const UpdateRun json = runUpdate({"--quiet", "--output", "json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "{\"artifact\":{\"arch\":\"amd64\",\"os\":\"" + kOs +
                            "\","
                            "\"sbomUrl\":\"https://releases.velmora.test/sbom\",\"sha256\":\"" +
                            kDigest + "\",\"signatureUrl\":\"\",\"url\":\"" + kDownload +
                            "\"},\"currentVersion\":\"0.1.1\",\"latestVersion\":\"0.2.0\","
                            "\"publishedAt\":\"2026-12-01\",\"updateAvailable\":true}\n");
}

TEST_F(UpdateCommandTest, ReleaseServerComesFromOptionEnvironmentOrBuild) {
    // The service's own settings must not leak into a release download.
    ScopedEnvironment token("VELMORA_ACCESS_TOKEN", "tok-secret-9");
    ScopedEnvironment insecure("VELMORA_ALLOW_INSECURE_HTTP", "1");
    ScopedEnvironment serviceTimeout("VELMORA_HTTP_TIMEOUT_SECONDS", "7");
    {
        serveManifest("0.2.0");
        runUpdate({});
        ScopedEnvironment release("VELM_RELEASE_SERVER_URL", "https://env.releases.test/");
        serveManifest("0.2.0");
        runUpdate({"--timeout", "12"});
        serveManifest("0.2.0");
        runUpdate({"--release-server", "https://opt.releases.test"});
    }
    ASSERT_EQ(configs.size(), 3U);
    EXPECT_EQ(configs[0].serverUrl(), VELM_DEFAULT_RELEASE_URL);
    EXPECT_EQ(configs[1].serverUrl(), "https://env.releases.test");
    EXPECT_EQ(configs[2].serverUrl(), "https://opt.releases.test");
    EXPECT_EQ(configs[0].requestTimeout(), 30);
    EXPECT_EQ(configs[1].requestTimeout(), 12);
    for (const config::ClientConfig& config : configs) {
        EXPECT_FALSE(config.accessToken());
        EXPECT_FALSE(config.allowInsecureHttp());
        EXPECT_FALSE(config.workspaceId());
    }
    EXPECT_TRUE(harness.gatewayConfigs.empty());
}

TEST_F(UpdateCommandTest, PlainHttpReleaseServerIsRefusedBeforeAnyRequest) {
    ScopedEnvironment insecure("VELMORA_ALLOW_INSECURE_HTTP", "1");
    EXPECT_THROW(runUpdate({"--release-server", "http://releases.velmora.test"}),
                 std::invalid_argument);
    EXPECT_THROW(runUpdate({"--release-server", "https://releases.velmora.test/velm"}),
                 std::invalid_argument);
    EXPECT_TRUE(configs.empty());
}

TEST_F(UpdateCommandTest, ManifestPathOptionSelectsTheRequestedPath) {
    serveManifest("0.2.0", "/velm/beta.json");
    EXPECT_EQ(runUpdate({"--manifest-path", "/velm/beta.json", "--quiet"}).out, "0.2.0\n");
    try {
        runUpdate({"--manifest-path", "velm/beta.json"});
        ADD_FAILURE() << "relative path accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "release manifest path must be an absolute HTTP path");
    }
}

TEST_F(UpdateCommandTest, FailuresPrintNothing) {
    script->stubs.push_back({port::HttpMethod::GET, "/velm/latest.json", replyWith(404)});
    CliApplication application(harness.dependencies());
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> arguments{"update", "check"};
    EXPECT_THROW(application.run(cli::parseCommandLine(arguments), in, out, err), ApiError);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

TEST_F(UpdateCommandTest, MissingTransportIsAnError) {
    ApplicationDependencies dependencies = harness.dependencies();
    dependencies.transportFactory = [](const config::ClientConfig&, std::ostream&) {
        return std::unique_ptr<port::HttpTransport>();
    };
    CliApplication application(std::move(dependencies));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> arguments{"update", "check"};
    try {
        application.run(cli::parseCommandLine(arguments), in, out, err);
        ADD_FAILURE() << "ran without a transport";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "HTTP transport factory returned no transport");
    }
}

}  // namespace
}  // namespace velmora::velm::application
