#include "config/client_config.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/scoped_environment.hpp"

namespace velmora::velm::config {
namespace {

const char* const kHttps = "Velmora server URL must use HTTPS";
const char* const kOrigin = "Velmora server URL must contain only scheme and authority";
const char* const kTimeout = "request timeout must be between 1 and 300 seconds";
const char* const kToken = "Velmora access token is malformed";
const char* const kWorkspace = "Velmora workspace id is malformed";

std::string invalidArgumentOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "";
}

struct ServerUrlCase {
    const char* name;
    std::string input;
    bool allowInsecureHttp;
    std::string expected;  // the normalised origin, or the error message
};

class ServerUrlNormalization : public ::testing::TestWithParam<ServerUrlCase> {};

TEST_P(ServerUrlNormalization, NormalisesOrRefuses) {
    const ServerUrlCase& c = GetParam();
    std::string outcome;
    try {
        outcome =
            ClientConfig(c.input, std::nullopt, 30, c.allowInsecureHttp, std::nullopt).serverUrl();
    } catch (const std::invalid_argument& error) {
        outcome = error.what();
    }
    EXPECT_EQ(outcome, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerUrlNormalization,
    ::testing::Values(
        ServerUrlCase{"Plain", "https://api.example", false, "https://api.example"},
        ServerUrlCase{"TrailingSlashes", "https://api.example///", false, "https://api.example"},
        ServerUrlCase{"PortAndSlash", "https://api.example:8443/", false,
                      "https://api.example:8443"},
        ServerUrlCase{"NothingFolded", "https://API.Example:443", false, "https://API.Example:443"},
        ServerUrlCase{"Path", "https://api.example/v1", false, kOrigin},
        ServerUrlCase{"Query", "https://api.example?x=1", false, kOrigin},
        ServerUrlCase{"Fragment", "https://api.example#top", false, kOrigin},
        ServerUrlCase{"UserInfo", "https://user@api.example", false, kOrigin},
        ServerUrlCase{"Space", "https://api .example", false, kOrigin},
        ServerUrlCase{"Tab", "https://api\t.example", false, kOrigin},
        ServerUrlCase{"LineFeed", "https://api.example\n", false, kOrigin},
        ServerUrlCase{"CarriageReturn", "https://a\r", false, kOrigin},
        ServerUrlCase{"SchemeAlone", "https://", false, kOrigin},
        ServerUrlCase{"SchemeAndSlash", "https:///", false, kOrigin},
        ServerUrlCase{"CapitalScheme", "HTTPS://api.example", false, kHttps},
        ServerUrlCase{"CapitalSchemeInsecure", "HTTP://api.example", true, kHttps},
        ServerUrlCase{"NoScheme", "api.example", false, kHttps},
        ServerUrlCase{"Empty", "", false, kHttps},
        ServerUrlCase{"OtherScheme", "ftp://api.example", true, kHttps},
        ServerUrlCase{"PlainRefused", "http://localhost:8080", false, kHttps},
        ServerUrlCase{"PlainAllowed", "http://localhost:8080/", true, "http://localhost:8080"},
        ServerUrlCase{"PlainSchemeAlone", "http://", true, kOrigin},
        ServerUrlCase{"PlainSchemeAndSlash", "http:///", true, kOrigin},
        ServerUrlCase{"SecureWhileInsecureAllowed", "https://a/", true, "https://a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientConfig, ChecksFieldsInOrderServerTimeoutTokenWorkspace) {
    const auto build = [](std::string url, std::int64_t timeout, std::optional<std::string> token,
                          std::optional<std::string> workspace) {
        return invalidArgumentOf([&] { ClientConfig(url, token, timeout, false, workspace); });
    };
    EXPECT_EQ(build("http://a", 0, "", ""), kHttps);
    EXPECT_EQ(build("https://a", 0, "", ""), kTimeout);
    EXPECT_EQ(build("https://a", 301, "x", "y"), kTimeout);
    EXPECT_EQ(build("https://a", 300, "", ""), kToken);
    EXPECT_EQ(build("https://a", 1, "a\nb", ""), kToken);
    EXPECT_EQ(build("https://a", 1, "a\rb", "y"), kToken);
    EXPECT_EQ(build("https://a", 1, "t", ""), kWorkspace);
    EXPECT_EQ(build("https://a", 1, "t", "w\n"), kWorkspace);
    EXPECT_EQ(build("https://a", 1, std::nullopt, std::nullopt), "");
    EXPECT_EQ(build("https://a", 1, "t w", "w s"), "");
}

TEST(ClientConfig, WithCopiesChangeOneFieldAndValidateAgain) {
    const ClientConfig base("https://a", "tok", 30, false, "ws");
    EXPECT_EQ(base.withServerUrl("https://b//"), ClientConfig("https://b", "tok", 30, false, "ws"));
    EXPECT_EQ(base.withAccessToken(std::nullopt).accessToken(), std::nullopt);
    EXPECT_EQ(base.withAccessToken("new").accessToken(), "new");
    EXPECT_EQ(base.withTimeout(300).requestTimeout(), 300);
    EXPECT_EQ(base.withWorkspaceId(std::nullopt).workspaceId(), std::nullopt);
    EXPECT_EQ(base.withWorkspaceId("w2").workspaceId(), "w2");
    EXPECT_EQ(base, ClientConfig("https://a", "tok", 30, false, "ws"));

    EXPECT_EQ(invalidArgumentOf([&] { base.withServerUrl("http://b"); }), kHttps);
    EXPECT_EQ(invalidArgumentOf([&] { base.withServerUrl("https://b/x"); }), kOrigin);
    EXPECT_EQ(invalidArgumentOf([&] { base.withTimeout(0); }), kTimeout);
    EXPECT_EQ(invalidArgumentOf([&] { base.withAccessToken("t\n"); }), kToken);
    EXPECT_EQ(invalidArgumentOf([&] { base.withWorkspaceId(""); }), kWorkspace);

    const ClientConfig insecure("http://a", std::nullopt, 30, true, std::nullopt);
    EXPECT_EQ(insecure.withServerUrl("http://b/").serverUrl(), "http://b");
}

class FromEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"VELMORA_SERVER_URL", "VELMORA_ACCESS_TOKEN",
                                 "VELMORA_HTTP_TIMEOUT_SECONDS", "VELMORA_ALLOW_INSECURE_HTTP"}) {
            environment.unset(name);
        }
    }

    testing::ScopedEnvironment environment;
};

TEST_F(FromEnvironment, BuiltInDefaults) {
    const ClientConfig config = ClientConfig::fromEnvironment();
    EXPECT_EQ(config.serverUrl(), VELM_DEFAULT_SERVER_URL);
    EXPECT_STREQ(defaultServerUrl(), VELM_DEFAULT_SERVER_URL);
    EXPECT_EQ(config.accessToken(), std::nullopt);
    EXPECT_EQ(config.requestTimeout(), 30);
    EXPECT_FALSE(config.allowInsecureHttp());
    EXPECT_EQ(config.workspaceId(), std::nullopt);
}

TEST_F(FromEnvironment, EveryVariableIsTaken) {
    environment.set("VELMORA_SERVER_URL", "http://localhost:9000/");
    environment.set("VELMORA_ACCESS_TOKEN", "tok en");
    environment.set("VELMORA_HTTP_TIMEOUT_SECONDS", "0300");
    environment.set("VELMORA_ALLOW_INSECURE_HTTP", "1");
    EXPECT_EQ(ClientConfig::fromEnvironment(),
              ClientConfig("http://localhost:9000", "tok en", 300, true, std::nullopt));
}

TEST_F(FromEnvironment, EmptyVariablesCountAsAbsent) {
    for (const char* name : {"VELMORA_SERVER_URL", "VELMORA_ACCESS_TOKEN",
                             "VELMORA_HTTP_TIMEOUT_SECONDS", "VELMORA_ALLOW_INSECURE_HTTP"}) {
        environment.set(name, "");
    }
    EXPECT_EQ(ClientConfig::fromEnvironment(),
              ClientConfig(VELM_DEFAULT_SERVER_URL, std::nullopt, 30, false, std::nullopt));
}

struct VariableCase {
    const char* name;
    const char* variable;
    const char* value;
    std::string expected;  // "" when accepted
};

class EnvironmentValues : public FromEnvironment,
                          public ::testing::WithParamInterface<VariableCase> {};

TEST_P(EnvironmentValues, AreAcceptedOrRefusedWithTheVariablesMessage) {
    const VariableCase& c = GetParam();
    environment.set(c.variable, c.value);
    EXPECT_EQ(invalidArgumentOf([] { ClientConfig::fromEnvironment(); }), c.expected);
}

const char* const kTimeoutVariable = "VELMORA_HTTP_TIMEOUT_SECONDS must be between 1 and 300";
const char* const kInsecureVariable = "VELMORA_ALLOW_INSECURE_HTTP must be true or false";

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentValues,
    ::testing::Values(
        VariableCase{"TimeoutOne", "VELMORA_HTTP_TIMEOUT_SECONDS", "1", ""},
        VariableCase{"TimeoutLeadingZeros", "VELMORA_HTTP_TIMEOUT_SECONDS", "0300", ""},
        VariableCase{"Timeout301", "VELMORA_HTTP_TIMEOUT_SECONDS", "301", kTimeoutVariable},
        VariableCase{"TimeoutZero", "VELMORA_HTTP_TIMEOUT_SECONDS", "0", kTimeoutVariable},
        VariableCase{"TimeoutNegative", "VELMORA_HTTP_TIMEOUT_SECONDS", "-5", kTimeoutVariable},
        VariableCase{"TimeoutPlus", "VELMORA_HTTP_TIMEOUT_SECONDS", "+5", kTimeoutVariable},
        VariableCase{"TimeoutSpace", "VELMORA_HTTP_TIMEOUT_SECONDS", " 5", kTimeoutVariable},
        VariableCase{"TimeoutUnit", "VELMORA_HTTP_TIMEOUT_SECONDS", "5s", kTimeoutVariable},
        VariableCase{"TimeoutMinusAlone", "VELMORA_HTTP_TIMEOUT_SECONDS", "-", kTimeoutVariable},
        VariableCase{"TimeoutBeyond64Bits", "VELMORA_HTTP_TIMEOUT_SECONDS", "99999999999999999999",
                     kTimeoutVariable},
        VariableCase{"InsecureTrue", "VELMORA_ALLOW_INSECURE_HTTP", "true", ""},
        VariableCase{"InsecureFalse", "VELMORA_ALLOW_INSECURE_HTTP", "false", ""},
        VariableCase{"InsecureZero", "VELMORA_ALLOW_INSECURE_HTTP", "0", ""},
        VariableCase{"InsecureCapitals", "VELMORA_ALLOW_INSECURE_HTTP", "TRUE", kInsecureVariable},
        VariableCase{"InsecureYes", "VELMORA_ALLOW_INSECURE_HTTP", "yes", kInsecureVariable},
        VariableCase{"ServerWithPath", "VELMORA_SERVER_URL", "https://a/b", kOrigin},
        VariableCase{"ServerPlain", "VELMORA_SERVER_URL", "http://a", kHttps},
        VariableCase{"TokenWithLineFeed", "VELMORA_ACCESS_TOKEN", "abc\n", kToken}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FromEnvironment, VariablesAreCheckedBeforeTheServerAndToken) {
    environment.set("VELMORA_SERVER_URL", "http://a");
    environment.set("VELMORA_ACCESS_TOKEN", "a\nb");
    environment.set("VELMORA_HTTP_TIMEOUT_SECONDS", "0");
    EXPECT_EQ(invalidArgumentOf([] { ClientConfig::fromEnvironment(); }), kTimeoutVariable);
    environment.set("VELMORA_HTTP_TIMEOUT_SECONDS", "10");
    environment.set("VELMORA_ALLOW_INSECURE_HTTP", "on");
    EXPECT_EQ(invalidArgumentOf([] { ClientConfig::fromEnvironment(); }), kInsecureVariable);
    environment.set("VELMORA_ALLOW_INSECURE_HTTP", "false");
    EXPECT_EQ(invalidArgumentOf([] { ClientConfig::fromEnvironment(); }), kHttps);
}

}  // namespace
}  // namespace velmora::velm::config
