#include <stdexcept>

#include "infrastructure/http/auth_json.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

// The token travels in the reply body; a reply without one must not pass as a sign-in.
ApiResult<records::AuthSession> requireToken(ApiResult<records::AuthSession> result,
                                             const char* missingTokenMessage) {
    if (result.value.accessToken.empty()) {
        throw std::runtime_error(missingTokenMessage);
    }
    return result;
}

}  // namespace

ApiResult<records::AuthSession> HttpVelmoraGateway::login(const std::string& email,
                                                          const std::string& password) {
    const std::string body = serializeBody(json{{"email", email}, {"password", password}});
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/login", body);
    return requireToken(decodeRecord(response, decodeAuthSession),
                        "Velmora login response did not contain an access token");
}

ApiResult<records::BrowserLoginChallenge> HttpVelmoraGateway::requestBrowserLogin(
    const std::string& state, const std::string& codeChallenge) {
    const std::string body =
        serializeBody(json{{"codeChallenge", codeChallenge}, {"state", state}});
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/cli/login/request", body);
    auto result = decodeRecord(response, decodeBrowserLoginChallenge);
    const records::BrowserLoginChallenge& challenge = result.value;
    if (challenge.authorizationCode.empty() || challenge.state.empty() ||
        challenge.expiresInSeconds <= 0 || challenge.pollIntervalSeconds <= 0) {
        throw std::runtime_error("Velmora browser login response was incomplete");
    }
    return result;
}

ApiResult<records::BrowserLoginPollResult> HttpVelmoraGateway::pollBrowserLogin(
    const records::BrowserLoginTokenRequest& request) {
    const std::string body = serializeBody(encodeBrowserLoginTokenRequest(request));
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/cli/token", body);
    auto result = decodeRecord(response, decodeBrowserLoginPollResult);
    if (!result.value.pending && result.value.session->accessToken.empty()) {
        throw std::runtime_error("Velmora browser login response did not contain an access token");
    }
    return result;
}

ApiResult<records::AuthSession> HttpVelmoraGateway::signup(const records::SignupRequest& request) {
    const std::string body = serializeBody(encodeSignupRequest(request));
    const auto response = executeRequest(HttpMethod::POST, "/api/v1/user/signup", body);
    return requireToken(decodeRecord(response, decodeAuthSession),
                        "Velmora signup response did not contain an access token");
}

ApiResult<records::User> HttpVelmoraGateway::getCurrentUser() {
    return decodeRecord(executeRequest(HttpMethod::GET, "/api/v1/user/me", ""), decodeUser);
}

}  // namespace velmora::velm::infrastructure::http
