#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "application/profile_service.hpp"
#include "config/support/config_sandbox.hpp"
#include "infrastructure/config/file_credential_store.hpp"
#include "infrastructure/config/file_profile_repository.hpp"

namespace velmora::velm::config {
namespace {

using application::ProfileService;

using Optional = std::optional<std::string>;

// Stored state for every case: profile "work" (https://work.example, workspace ws-work) is
// active and has the token tok-work; "bare" (https://bare.example) has no workspace and no
// token; a token tok-default is stored under "default", which is not a stored profile.
struct ResolutionCase {
    const char* name;
    Optional profile;
    Optional serverOverride;
    Optional workspaceOverride;
    std::optional<std::int64_t> timeoutOverride;
    Optional envServer;
    Optional envToken;
    Optional envTimeout;
    Optional envInsecure;
    // Expected outcome: either the fields, or an error message.
    std::string profileName;
    std::string serverUrl;
    Optional token;
    Optional workspace;
    std::int64_t timeout;
    std::string error;
};

class ResolveClientConfig : public ::testing::TestWithParam<ResolutionCase> {
  protected:
    void SetUp() override {
        service.createProfile("work", "https://work.example");
        service.setProfileWorkspace("work", "ws-work");
        service.saveAccessToken("work", "tok-work");
        service.createProfile("bare", "https://bare.example");
        service.saveAccessToken("default", "tok-default");
    }

    testing::ConfigSandbox sandbox;
    infrastructure::config::FileProfileRepository repository;
    infrastructure::config::FileCredentialStore credentials;
    ProfileService service{repository, credentials};
};

TEST_P(ResolveClientConfig, CombinesTheSourcesInPrecedenceOrder) {
    const ResolutionCase& c = GetParam();
    sandbox.environment.assign("VELMORA_SERVER_URL", c.envServer);
    sandbox.environment.assign("VELMORA_ACCESS_TOKEN", c.envToken);
    sandbox.environment.assign("VELMORA_HTTP_TIMEOUT_SECONDS", c.envTimeout);
    sandbox.environment.assign("VELMORA_ALLOW_INSECURE_HTTP", c.envInsecure);
    try {
        const ResolvedClientConfig resolved = service.resolveClientConfig(
            c.profile, c.serverOverride, c.workspaceOverride, c.timeoutOverride);
        EXPECT_EQ(c.error, "") << "resolved although an error was expected";
        EXPECT_EQ(resolved.profileName, c.profileName);
        EXPECT_EQ(resolved.config.serverUrl(), c.serverUrl);
        EXPECT_EQ(resolved.config.accessToken(), c.token);
        EXPECT_EQ(resolved.config.workspaceId(), c.workspace);
        EXPECT_EQ(resolved.config.requestTimeout(), c.timeout);
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), c.error);
    }
}

const Optional none = std::nullopt;
const std::string kDefaultUrl = VELM_DEFAULT_SERVER_URL;

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveClientConfig,
    ::testing::Values(ResolutionCase{"ActiveProfile",
                                     none,
                                     none,
                                     none,
                                     {},
                                     none,
                                     none,
                                     none,
                                     none,
                                     "work",
                                     "https://work.example",
                                     "tok-work",
                                     "ws-work",
                                     30,
                                     ""},
                      ResolutionCase{"NamedProfile",
                                     "bare",
                                     none,
                                     none,
                                     {},
                                     none,
                                     none,
                                     none,
                                     none,
                                     "bare",
                                     "https://bare.example",
                                     none,
                                     none,
                                     30,
                                     ""},
                      ResolutionCase{"ProfileBeatsEnvironmentServer",
                                     "work",
                                     none,
                                     none,
                                     {},
                                     "https://env.example",
                                     none,
                                     none,
                                     none,
                                     "work",
                                     "https://work.example",
                                     "tok-work",
                                     "ws-work",
                                     30,
                                     ""},
                      ResolutionCase{"OverridesBeatProfile", "work", "https://cli.example/",
                                     "ws-cli", 120, none, none, "60", none, "work",
                                     "https://cli.example", "tok-work", "ws-cli", 120, ""},
                      ResolutionCase{"EnvironmentTokenBeatsStoredToken",
                                     "work",
                                     none,
                                     none,
                                     {},
                                     none,
                                     "tok-env",
                                     none,
                                     none,
                                     "work",
                                     "https://work.example",
                                     "tok-env",
                                     "ws-work",
                                     30,
                                     ""},
                      ResolutionCase{"EnvironmentTimeout",
                                     "work",
                                     none,
                                     none,
                                     {},
                                     none,
                                     none,
                                     "0300",
                                     none,
                                     "work",
                                     "https://work.example",
                                     "tok-work",
                                     "ws-work",
                                     300,
                                     ""},
                      ResolutionCase{"UnknownProfileUsesEnvironmentServer",
                                     "ghost",
                                     none,
                                     none,
                                     {},
                                     "https://env.example",
                                     none,
                                     none,
                                     none,
                                     "ghost",
                                     "https://env.example",
                                     none,
                                     none,
                                     30,
                                     ""},
                      ResolutionCase{"UnknownProfileUsesBuiltInServer",
                                     "ghost",
                                     none,
                                     none,
                                     {},
                                     none,
                                     none,
                                     none,
                                     none,
                                     "ghost",
                                     kDefaultUrl,
                                     none,
                                     none,
                                     30,
                                     ""},
                      ResolutionCase{"TokenOfAnUnstoredDefaultProfile",
                                     "default",
                                     none,
                                     none,
                                     {},
                                     none,
                                     none,
                                     none,
                                     none,
                                     "default",
                                     kDefaultUrl,
                                     "tok-default",
                                     none,
                                     30,
                                     ""},
                      ResolutionCase{"EmptyNameIsUsedAsGiven",
                                     "",
                                     none,
                                     none,
                                     {},
                                     none,
                                     none,
                                     none,
                                     none,
                                     "",
                                     kDefaultUrl,
                                     none,
                                     none,
                                     30,
                                     ""},
                      ResolutionCase{"MalformedEnvironmentServerFailsDespiteProfile",
                                     "work",
                                     none,
                                     none,
                                     {},
                                     "https://env.example/path",
                                     none,
                                     none,
                                     none,
                                     "",
                                     "",
                                     none,
                                     none,
                                     0,
                                     "Velmora server URL must contain only scheme and authority"},
                      ResolutionCase{"MalformedEnvironmentServerFailsDespiteOverride",
                                     "work",
                                     "https://cli.example",
                                     none,
                                     {},
                                     "ftp://x",
                                     none,
                                     none,
                                     none,
                                     "",
                                     "",
                                     none,
                                     none,
                                     0,
                                     "Velmora server URL must use HTTPS"},
                      ResolutionCase{"MalformedEnvironmentTokenFails",
                                     "work",
                                     none,
                                     none,
                                     {},
                                     none,
                                     "tok\n",
                                     none,
                                     none,
                                     "",
                                     "",
                                     none,
                                     none,
                                     0,
                                     "Velmora access token is malformed"},
                      ResolutionCase{"BadTimeoutOverride", "work", none, none, 301, none, none,
                                     none, none, "", "", none, none, 0,
                                     "request timeout must be between 1 and 300 seconds"},
                      ResolutionCase{"BadWorkspaceOverride",
                                     "work",
                                     none,
                                     "",
                                     {},
                                     none,
                                     none,
                                     none,
                                     none,
                                     "",
                                     "",
                                     none,
                                     none,
                                     0,
                                     "Velmora workspace id is malformed"},
                      ResolutionCase{"PlainOverrideWithoutInsecure",
                                     "work",
                                     "http://cli.example",
                                     none,
                                     {},
                                     none,
                                     none,
                                     none,
                                     none,
                                     "",
                                     "",
                                     none,
                                     none,
                                     0,
                                     "Velmora server URL must use HTTPS"},
                      ResolutionCase{"PlainOverrideWithInsecure",
                                     "work",
                                     "http://cli.example",
                                     none,
                                     {},
                                     none,
                                     none,
                                     none,
                                     "1",
                                     "work",
                                     "http://cli.example",
                                     "tok-work",
                                     "ws-work",
                                     30,
                                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResolveClientConfigFiles, StoredPlainHttpProfileIsRefusedWithoutTheVariable) {
    testing::ConfigSandbox sandbox;
    infrastructure::config::FileProfileRepository repository;
    infrastructure::config::FileCredentialStore credentials;
    ProfileService service(repository, credentials);
    sandbox.environment.set("VELMORA_ALLOW_INSECURE_HTTP", "1");
    service.createProfile("local", "http://127.0.0.1:8080");
    EXPECT_EQ(service.resolveClientConfig().config.serverUrl(), "http://127.0.0.1:8080");
    sandbox.environment.unset("VELMORA_ALLOW_INSECURE_HTTP");
    try {
        service.resolveClientConfig();
        FAIL() << "expected the plain origin to be refused";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Velmora server URL must use HTTPS");
    }
}

TEST(ResolveClientConfigFiles, StoredTokenWithALineFeedIsRefused) {
    testing::ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.credentialsFile(), "{\"default\": \"pasted\\n\"}");
    infrastructure::config::FileProfileRepository repository;
    infrastructure::config::FileCredentialStore credentials;
    ProfileService service(repository, credentials);
    try {
        service.resolveClientConfig();
        FAIL() << "expected the stored token to be refused";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Velmora access token is malformed");
    }
}

TEST(ResolveClientConfigFiles, FileErrorsPassThroughUnchanged) {
    testing::ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "[");
    infrastructure::config::FileProfileRepository repository;
    infrastructure::config::FileCredentialStore credentials;
    ProfileService service(repository, credentials);
    try {
        service.resolveClientConfig("work");
        FAIL() << "expected the damaged file to be reported";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what())
                      .rfind("invalid Velm configuration in " + sandbox.profilesFile().string(), 0),
                  0u);
    }
}

}  // namespace
}  // namespace velmora::velm::config
