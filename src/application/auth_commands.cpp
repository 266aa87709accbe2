#include "application/auth_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "application/browser_login.hpp"
#include "application/port/api_error.hpp"
#include "application/port/auth_gateway.hpp"
#include "application/prompts.hpp"
#include "application/sign_in.hpp"
#include "application/signup_validation.hpp"
#include "output/auth_status_renderers.hpp"
#include "output/output_writer.hpp"
#include "output/user_renderers.hpp"

namespace velmora::velm::application {
namespace {

void finishSignIn(const CommandContext& context, const records::AuthSession& signedIn) {
    const records::TokenStore store = context.command.hasFlag("keyring")
                                          ? records::TokenStore::Keyring
                                          : records::TokenStore::File;
    recordSignIn(context.dependencies.profileService, context.resolvedConfig().profileName,
                 context.resolvedConfig().config.serverUrl(), signedIn.accessToken, store);
    printSignedInUser(context.writer, signedIn.user);
}

// Refused and missing tokens both end in the status of a refused one: either way the remedy is
// signing in.
constexpr int kNotAcceptedExitStatus = 3;

}  // namespace

int authLogin(const CommandContext& context) {
    const auto& command = context.command;
    const auto email = command.option("email");
    const bool passwordFromStdin = command.hasFlag("password-stdin");
    const config::ClientConfig anonymous = anonymousConfig(context.resolvedConfig().config);
    if (!email && !passwordFromStdin) {
        if (!context.dependencies.browserOpener) {
            throw std::invalid_argument(
                "browser authentication is unavailable; use --email with --password-stdin");
        }
        finishSignIn(context, runBrowserLogin(context, anonymous));
        return 0;
    }
    if (!email) {
        throw std::invalid_argument("--email is required with --password-stdin");
    }
    const std::string password = passwordFromStdin
                                     ? promptLine(context.streams.in, context.streams.err, "")
                                     : context.dependencies.passwordReader("Password: ");
    if (email->empty() || password.empty()) {
        throw std::invalid_argument("email and password are required");
    }
    const auto gateway = context.openGateway(anonymous);
    finishSignIn(context, gateway->auth().login(std::string(*email), password).value);
    return 0;
}

int authSignup(const CommandContext& context) {
    const auto& command = context.command;
    const auto& streams = context.streams;
    records::SignupRequest request;
    request.name = optionOrPrompt(command, "name", streams.in, streams.err, "Name: ");
    request.email = optionOrPrompt(command, "email", streams.in, streams.err, "Email: ");
    request.handle = optionOrPrompt(command, "handle", streams.in, streams.err, "Handle: ");
    if (command.hasFlag("password-stdin")) {
        request.password = readRemainingInput(streams.in);
    } else {
        const auto& readPassword = context.dependencies.passwordReader;
        request.password = readPassword("Password: ");
        if (readPassword("Confirm password: ") != request.password) {
            throw std::invalid_argument("password confirmation does not match");
        }
    }
    if (request.name.empty() || request.email.empty() || request.handle.empty() ||
        request.password.empty()) {
        throw std::invalid_argument("name, email, handle and password are required");
    }
    if (!isValidEmail(request.email)) {
        throw std::invalid_argument("email is not valid");
    }
    if (!isValidHandle(request.handle)) {
        throw std::invalid_argument(
            "handle must have 4 to 40 letters, numbers, dots, underscores or hyphens");
    }
    const auto gateway = context.openGateway(anonymousConfig(context.resolvedConfig().config));
    finishSignIn(context, gateway->auth().signup(request).value);
    return 0;
}

int authLogout(const CommandContext& context) {
    const std::string& profileName = context.resolvedConfig().profileName;
    context.dependencies.profileService.removeAccessToken(profileName);
    context.writer.writeOutcome({{"authenticated", false}, {"profile", profileName}},
                                "Logged out from profile " + profileName);
    return 0;
}

int authStatus(const CommandContext& context) {
    const config::ResolvedClientConfig& resolved = context.resolvedConfig();
    records::AuthStatus status{resolved.profileName, resolved.config.serverUrl(),
                               records::TokenSource::None, std::nullopt};
    if (resolved.config.accessToken()) {
        status.tokenSource = context.dependencies.profileService.tokenSource(resolved.profileName);
        // The current user lives outside any workspace; a stale workspace must not make a good
        // token look refused.
        const auto gateway = context.openGateway(resolved.config.withWorkspaceId(std::nullopt));
        try {
            gateway->auth().getCurrentUser();
            status.accepted = true;
        } catch (const ApiError& refused) {
            if (refused.httpStatus() != 401) {
                throw;
            }
            status.accepted = false;
        }
    }
    output::renderAuthStatus(context.writer, status);
    return status.accepted.value_or(false) ? 0 : kNotAcceptedExitStatus;
}

int authWhoami(const CommandContext& context) {
    const auto current = context.gateway().auth().getCurrentUser();
    output::renderUser(context.writer, current.value, current.rawJson);
    return 0;
}

}  // namespace velmora::velm::application
