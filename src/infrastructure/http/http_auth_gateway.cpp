#include <stdexcept>

#include "infrastructure/http/auth_json.hpp"
#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

// The token travels in the reply body; a reply without one must not pass as a sign-in.
ApiResult<records::AuthSession> requireToken(ApiResult<records::AuthSession> result,
                                             const char* missingTokenMessage) {
    if (result.value.accessToken.empty()) {
        throw std::runtime_error(missingTokenMessage);
    }
    return result;
}

class HttpAuthGateway final : public port::AuthGateway {
  public:
    explicit HttpAuthGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<records::AuthSession> login(const std::string& email,
                                          const std::string& password) override {
        const std::string body = serializeBody(json{{"email", email}, {"password", password}});
        return requireToken(
            decodeRecord(calls_.send({POST, "/api/v1/user/login"}, {}, body), decodeAuthSession),
            "Velmora login response did not contain an access token");
    }

    ApiResult<records::BrowserLoginChallenge> requestBrowserLogin(
        const std::string& state, const std::string& codeChallenge) override {
        const std::string body =
            serializeBody(json{{"codeChallenge", codeChallenge}, {"state", state}});
        auto result = decodeRecord(calls_.send({POST, "/api/v1/user/cli/login/request"}, {}, body),
                                   decodeBrowserLoginChallenge);
        const records::BrowserLoginChallenge& challenge = result.value;
        if (challenge.authorizationCode.empty() || challenge.state.empty() ||
            challenge.expiresInSeconds <= 0 || challenge.pollIntervalSeconds <= 0) {
            throw std::runtime_error("Velmora browser login response was incomplete");
        }
        return result;
    }

    ApiResult<records::BrowserLoginPollResult> pollBrowserLogin(
        const records::BrowserLoginTokenRequest& request) override {
        const std::string body = serializeBody(encodeBrowserLoginTokenRequest(request));
        auto result = decodeRecord(calls_.send({POST, "/api/v1/user/cli/token"}, {}, body),
                                   decodeBrowserLoginPollResult);
        if (!result.value.pending && result.value.session->accessToken.empty()) {
            throw std::runtime_error(
                "Velmora browser login response did not contain an access token");
        }
        return result;
    }

    ApiResult<records::AuthSession> signup(const records::SignupRequest& request) override {
        const std::string body = serializeBody(encodeSignupRequest(request));
        return requireToken(
            decodeRecord(calls_.send({POST, "/api/v1/user/signup"}, {}, body), decodeAuthSession),
            "Velmora signup response did not contain an access token");
    }

    ApiResult<records::User> getCurrentUser() override {
        return decodeRecord(calls_.send({GET, "/api/v1/user/me"}), decodeUser);
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::AuthGateway> makeHttpAuthGateway(ServiceCalls& calls) {
    return std::make_unique<HttpAuthGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
