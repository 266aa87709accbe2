// Which proxy an origin goes through: the variables, their precedence, no_proxy's forms and the
// values that are refused.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "infrastructure/http/proxy_environment.hpp"

namespace velmora::velm::infrastructure::http {
namespace {

struct ProxyCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string origin;  ///< scheme://host:port
    /// "host:port" of the proxy, "direct", or "error: <message>"
    std::string expected;
};

const ProxyCase kCases[] = {
    {"NothingSet", {}, "https://api.example:443", "direct"},
    {"HttpsLowerCaseFirst",
     {{"https_proxy", "p1:1"}, {"HTTPS_PROXY", "p2:2"}, {"all_proxy", "p3:3"}},
     "https://api.example:443",
     "p1:1"},
    {"HttpsUpperCase",
     {{"HTTPS_PROXY", "p2:2"}, {"all_proxy", "p3:3"}},
     "https://api.example:443",
     "p2:2"},
    {"HttpsFallsBackToAllProxy",
     {{"all_proxy", "p3:3"}, {"ALL_PROXY", "p4:4"}},
     "https://api.example:443",
     "p3:3"},
    {"HttpsUpperAllProxy", {{"ALL_PROXY", "p4:4"}}, "https://api.example:443", "p4:4"},
    {"EmptyCountsAsUnset",
     {{"https_proxy", ""}, {"HTTPS_PROXY", "p2:2"}},
     "https://api.example:443",
     "p2:2"},
    {"HttpUsesHttpProxy",
     {{"http_proxy", "p1:1"}, {"https_proxy", "p2:2"}},
     "http://api.example:80",
     "p1:1"},
    {"HttpIgnoresUpperCaseHttpProxy", {{"HTTP_PROXY", "p1:1"}}, "http://api.example:80", "direct"},
    {"HttpFallsBackToAllProxy",
     {{"HTTP_PROXY", "p1:1"}, {"ALL_PROXY", "p4:4"}},
     "http://api.example:80",
     "p4:4"},
    {"HttpsIgnoresHttpProxy", {{"http_proxy", "p1:1"}}, "https://api.example:443", "direct"},
    {"SchemeAndDefaultPort",
     {{"https_proxy", "http://proxy.example"}},
     "https://a.example:443",
     "proxy.example:80"},
    {"TrailingSlash",
     {{"https_proxy", "http://proxy.example:3128/"}},
     "https://a.example:443",
     "proxy.example:3128"},
    {"UpperCaseScheme",
     {{"https_proxy", "HTTP://proxy.example:3128"}},
     "https://a.example:443",
     "proxy.example:3128"},
    {"BracketedAddress",
     {{"https_proxy", "http://[::1]:3128"}},
     "https://a.example:443",
     "[::1]:3128"},
    {"HttpsSchemeRefused",
     {{"https_proxy", "https://proxy.example:3128"}},
     "https://a.example:443",
     "error: https_proxy names a https:// proxy; velm supports only http:// proxies"},
    {"SocksRefused",
     {{"ALL_PROXY", "socks5://proxy.example:1080"}},
     "http://a.example:80",
     "error: ALL_PROXY names a socks5:// proxy; velm supports only http:// proxies"},
    {"BadSchemeRefusedEvenWhenBypassed",
     {{"https_proxy", "socks5h://p:1"}, {"no_proxy", "*"}},
     "https://a.example:443",
     "error: https_proxy names a socks5h:// proxy; velm supports only http:// proxies"},
    {"BadPort",
     {{"https_proxy", "proxy.example:99999"}},
     "https://a.example:443",
     "error: https_proxy has an invalid port"},
    {"PathIsNoProxy",
     {{"https_proxy", "http://proxy.example:3128/path"}},
     "https://a.example:443",
     "error: https_proxy is not a proxy address (host:port or http://host:port)"},
    {"BadEscapeInCredentials",
     {{"https_proxy", "http://u:%zz@proxy.example:3128"}},
     "https://a.example:443",
     "error: https_proxy holds credentials with an invalid percent escape"},
    // no_proxy forms
    {"StarBypassesAll",
     {{"https_proxy", "p:1"}, {"no_proxy", "*"}},
     "https://a.example:443",
     "direct"},
    {"NameMatchesItself",
     {{"https_proxy", "p:1"}, {"no_proxy", "a.example"}},
     "https://a.example:443",
     "direct"},
    {"NameMatchesSubdomain",
     {{"https_proxy", "p:1"}, {"no_proxy", "example"}},
     "https://api.a.example:443",
     "direct"},
    {"NameDoesNotMatchSuffixOfALabel",
     {{"https_proxy", "p:1"}, {"no_proxy", "example"}},
     "https://badexample:443",
     "p:1"},
    {"LeadingDotIgnored",
     {{"https_proxy", "p:1"}, {"no_proxy", ".a.example"}},
     "https://a.example:443",
     "direct"},
    {"TrimmedAndCaseInsensitive",
     {{"https_proxy", "p:1"}, {"no_proxy", "x.test , A.Example "}},
     "https://api.a.EXAMPLE:443",
     "direct"},
    {"UpperCaseNoProxy",
     {{"https_proxy", "p:1"}, {"NO_PROXY", "a.example"}},
     "https://a.example:443",
     "direct"},
    {"LowerCaseNoProxyWins",
     {{"https_proxy", "p:1"}, {"no_proxy", "x.test"}, {"NO_PROXY", "*"}},
     "https://a.example:443",
     "p:1"},
    {"IpLiteralExact",
     {{"https_proxy", "p:1"}, {"no_proxy", "10.1.2.3"}},
     "https://10.1.2.3:443",
     "direct"},
    {"IpLiteralOther",
     {{"https_proxy", "p:1"}, {"no_proxy", "10.1.2.3"}},
     "https://10.1.2.4:443",
     "p:1"},
    {"Cidr4",
     {{"https_proxy", "p:1"}, {"no_proxy", "10.0.0.0/8"}},
     "https://10.200.3.4:443",
     "direct"},
    {"Cidr4Outside",
     {{"https_proxy", "p:1"}, {"no_proxy", "10.0.0.0/8"}},
     "https://11.0.0.1:443",
     "p:1"},
    {"Cidr6", {{"https_proxy", "p:1"}, {"no_proxy", "::1/128"}}, "https://[::1]:443", "direct"},
    {"Cidr6Outside",
     {{"https_proxy", "p:1"}, {"no_proxy", "fd00::/8"}},
     "https://[::1]:443",
     "p:1"},
    {"Ipv6Literal", {{"https_proxy", "p:1"}, {"no_proxy", "::1"}}, "https://[::1]:443", "direct"},
    {"PortMatches",
     {{"https_proxy", "p:1"}, {"no_proxy", "a.example:8443"}},
     "https://a.example:8443",
     "direct"},
    {"PortDiffers",
     {{"https_proxy", "p:1"}, {"no_proxy", "a.example:8443"}},
     "https://a.example:443",
     "p:1"},
    {"LoopbackHasNoAutomaticException", {{"https_proxy", "p:1"}}, "https://127.0.0.1:443", "p:1"},
};

std::string outcome(const ProxyCase& proxyCase) {
    const auto environment = [&proxyCase](const char* name) -> std::optional<std::string> {
        const auto found = proxyCase.environment.find(name);
        if (found == proxyCase.environment.end()) {
            return std::nullopt;
        }
        return found->second;
    };
    const std::string origin = proxyCase.origin;
    const auto schemeEnd = origin.find("://");
    const std::string scheme = origin.substr(0, schemeEnd);
    const auto portStart = origin.rfind(':');
    std::string host = origin.substr(schemeEnd + 3, portStart - schemeEnd - 3);
    if (host.front() == '[') {
        host = host.substr(1, host.size() - 2);
    }
    const int port = std::stoi(origin.substr(portStart + 1));
    try {
        const auto choice = chooseProxy(scheme, host, port, environment);
        return choice ? choice->address() : "direct";
    } catch (const std::invalid_argument& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(ProxyEnvironmentTest, ChoosesByTheVariableTable) {
    for (const ProxyCase& proxyCase : kCases) {
        EXPECT_EQ(outcome(proxyCase), proxyCase.expected) << proxyCase.name;
    }
}

TEST(ProxyEnvironmentTest, CredentialsArePercentDecodedAndSentAsBasic) {
    const auto environment = [](const char*) -> std::optional<std::string> {
        return "http://al%40ice:p%3Ass%20w@proxy.example:3128";
    };
    const auto choice = chooseProxy("https", "a.example", 443, environment);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->user, "al@ice");
    EXPECT_EQ(choice->password, "p:ss w");
    EXPECT_EQ(choice->address(), "proxy.example:3128");
    // base64("al@ice:p:ss w")
    EXPECT_EQ(basicAuthorization(*choice), "Basic YWxAaWNlOnA6c3Mgdw==");
}

TEST(ProxyEnvironmentTest, RefusalsNeverRepeatTheValue) {
    const auto environment = [](const char*) -> std::optional<std::string> {
        return "socks5://user:hunter2@proxy.example:1080";
    };
    try {
        chooseProxy("https", "a.example", 443, environment);
        ADD_FAILURE() << "accepted a socks proxy";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos);
    }
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http
