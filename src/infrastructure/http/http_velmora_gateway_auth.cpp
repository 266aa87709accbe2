#include <stdexcept>

#include "infrastructure/http/auth_json.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::ApiResult;
using port::HttpMethod;

namespace {

// The token travels in the reply body; a reply without one must not pass as a sign-in.
ApiResult<port::AuthSession> requireToken(ApiResult<port::AuthSession> result,
                                          const char* missingTokenMessage) {
    if (result.value.accessToken.empty()) {
        throw std::runtime_error(missingTokenMessage);
    }
    return result;
}

}  // namespace

ApiResult<port::AuthSession> HttpVelmoraGateway::login(const std::string& email,
                                                       const std::string& password) {
    const std::string body = serializeBody(json{{"email", email}, {"password", password}});
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/login", body);
    return requireToken(decodeRecord(response, decodeAuthSession),
                        "Velmora login response did not contain an access token");
}

ApiResult<port::BrowserLoginChallenge> HttpVelmoraGateway::requestBrowserLogin(
    const std::string& state, const std::string& codeChallenge) {
    const std::string body =
        serializeBody(json{{"codeChallenge", codeChallenge}, {"state", state}});
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/cli/login/request", body);
    auto result = decodeRecord(response, decodeBrowserLoginChallenge);
    const port::BrowserLoginChallenge& challenge = result.value;
    if (challenge.authorizationCode.empty() || challenge.state.empty() ||
        challenge.expiresInSeconds <= 0 || challenge.pollIntervalSeconds <= 0) {
        throw std::runtime_error("Velmora browser login response was incomplete");
    }
    return result;
}

ApiResult<port::BrowserLoginPollResult> HttpVelmoraGateway::pollBrowserLogin(
    const port::BrowserLoginTokenRequest& request) {
    const std::string body = serializeBody(encodeBrowserLoginTokenRequest(request));
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/cli/token", body);
    auto result = decodeRecord(response, decodeBrowserLoginPollResult);
    if (!result.value.pending && result.value.session->accessToken.empty()) {
        throw std::runtime_error("Velmora browser login response did not contain an access token");
    }
    return result;
}

ApiResult<port::AuthSession> HttpVelmoraGateway::signup(const port::SignupRequest& request) {
    const std::string body = serializeBody(encodeSignupRequest(request));
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/signup", body);
    return requireToken(decodeRecord(response, decodeAuthSession),
                        "Velmora signup response did not contain an access token");
}

ApiResult<port::User> HttpVelmoraGateway::getCurrentUser() {
    return decodeRecord(executeRequest(HttpMethod::GET, "/api/v1/user/me", ""), decodeUser);
}

}  // namespace velmora::velm::infrastructure::http
