/*
 * Checks that buildLoginPageAddress turns a server URL into a sign-in page address: scheme and
 * authority are kept, a leading api label is dropped, and the code and state go into the fragment.
 */
#include "application/login_page_address.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace velmora::velm::application {
namespace {

TEST(LoginPageAddress, DropsTheApiLabelAndEverythingAfterTheAuthority) {
    struct Case {
        std::string serverUrl;
        std::string expectedOrigin;
    };
    const Case cases[] = {
        {"https://api.velmora.example", "https://velmora.example"},
        {"https://api.velmora.example:8443/v1/x?y#z", "https://velmora.example:8443"},
        {"https://apix.velmora.example", "https://apix.velmora.example"},
        {"https://API.velmora.example", "https://API.velmora.example"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://api.", "https://"},
        {"https://velmora.example?q", "https://velmora.example"},
        {"x://", "x://"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildLoginPageAddress(c.serverUrl, "code-1", "st_ate"),
                  c.expectedOrigin + "/#/cli-auth?authorizationCode=code-1&state=st_ate")
            << c.serverUrl;
    }
}

TEST(LoginPageAddress, RefusesAServerUrlWithoutScheme) {
    // A single slash, as in https:/velmora.example, does not count as a scheme separator, so that
    // URL is refused too.
    for (const std::string url : {"", "ab", "velmora.example", "https:/velmora.example"}) {
        try {
            buildLoginPageAddress(url, "c", "s");
            ADD_FAILURE() << url;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "server URL must include its scheme");
        }
    }
}

}  // namespace
}  // namespace velmora::velm::application
