#include "application/browser_login.hpp"

#include <chrono>
#include <stdexcept>

#include "application/browser_login_secrets.hpp"
#include "application/login_page_address.hpp"
#include "application/port/auth_gateway.hpp"

namespace velmora::velm::application {

records::AuthSession runBrowserLogin(const CommandContext& context,
                                     const config::ClientConfig& anonymous) {
    std::ostream& err = context.streams.err;
    const auto gateway = context.openGateway(anonymous);
    const BrowserLoginSecrets secrets = generateBrowserLoginSecrets();
    const records::BrowserLoginChallenge challenge =
        gateway->auth().requestBrowserLogin(secrets.state, secrets.codeChallenge).value;

    const std::string address =
        buildLoginPageAddress(anonymous.serverUrl(), challenge.authorizationCode, secrets.state);
    err << "If the browser does not open, visit:\n"
        << address << "\nWaiting for authentication...\n"
        << std::flush;
    context.dependencies.browserOpener->open(address, err);

    // The service alone decides the interval and the expiry; the deadline is only checked after
    // a pending answer, so an approval that arrives late still counts.
    const auto deadline = context.now() + std::chrono::seconds(challenge.expiresInSeconds);
    const records::BrowserLoginTokenRequest poll{challenge.authorizationCode, secrets.codeVerifier,
                                                 secrets.state};
    for (;;) {
        records::BrowserLoginPollResult result = gateway->auth().pollBrowserLogin(poll).value;
        if (!result.pending) {
            if (!result.session) {
                throw std::runtime_error(
                    "Velmora browser login response did not contain an access token");
            }
            return *result.session;
        }
        if (context.now() >= deadline) {
            throw std::runtime_error("Velm browser login timed out");
        }
        context.dependencies.sleeper(static_cast<std::int64_t>(challenge.pollIntervalSeconds) *
                                     1000);
    }
}

}  // namespace velmora::velm::application
